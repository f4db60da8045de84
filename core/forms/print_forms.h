#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/report/template.h"

namespace db {
class Query;
}  // namespace db

// Pieces the printed forms of the periodic reports share: the header query's month names,
// the period line and the suspension of the dialog's queries while a form is prepared.
namespace print_forms {

// SQL giving the date the column holds as "yyyy-mm-dd": stored as ISO text (a time may
// follow) or in the shown form "dd.mm.yyyy"; NULL for anything that is not a real date
// ("2024-02-31", "0000-00-00", other text).
QString storedDateSql(const QString& column);

// True in SQL when the column holds a date (storedDateSql).
QString isStoredDateSql(const QString& column);

// SQL giving the name of the month ("Январь" to "Декабрь") of the date in the column; a NULL
// gives an empty text, and a text that is not a date is given as it is stored, so that a
// print never names a month the document does not hold.
QString monthNameSql(const QString& column);

// The header query's columns MonthBegin, MonthEnd (month names of h.DateBegin and h.DateEnd)
// and YearEnd (the year of h.DateEnd, empty unless it is a date). MonthBegin carries the year
// of h.DateBegin too where both are dates of different years.
QStringList periodColumnsSql();

// How the header query treats a forest user whose partner type is not given: the identity
// document of a representative is shown for a person only.
enum class UnknownPartnerType { Person, LegalEntity };

// SQL giving the column's text without leading and trailing blanks and control characters.
QString trimmedSql(const QString& column);

// SQL giving the representative's value of a partner, or without one (empty or NULL) the
// partner's own: the rule by which the writers name whoever signs.
QString eitherSql(const QString& representative, const QString& own);

// SQL giving the signer's full name of the partner aliased alias: last, first and middle name,
// each by eitherSql, joined by blanks and trimmed.
QString signerNameSql(const QString& alias);

// The header query's columns of the sender (the partner p, the representative's identity
// document ed, the person's own od) and of the basis document (c), from h.Partner_ID to
// h.Contract_RegDate. Names and identity document are the signer's as the writers file them
// (eitherSql); the phone is the contact phone they file (Emp_Phone).
QStringList senderContractColumnsSql(UnknownPartnerType unknown);

// The From clause of the header query over the table (aliased h) with the joins the sender
// and contract columns read; one row only.
QString headerFromSql(const QString& table);

// The period line of a form: "за <month> - <month> <year> года (нарастающим итогом)", or
// "за <month> <year> - <month> <year> года ..." for a period over two years, read from the
// fields MonthBegin, MonthEnd and YearEnd of the dataset.
QString periodLine(const QString& dataset);

// The sizes the sender's and contract's tables of a form are printed in.
struct PartyStyle {
    QString family;
    double width;     // of the title lines, mm
    double headSize;  // column heads, points
    double dataSize;  // the row, points
    double row;       // the row's least height, mm
};

// The texts of the sender's table that differ between the forms.
struct SenderTexts {
    QString title;         // the bold line over the table
    QString identityHead;  // over the identity document's three columns
    QString phoneHead;
};

// The sender's table over the header dataset's record (one blank row without it): `head`,
// holding whatever the form puts above `top`, gets the title and the column heads.
report::DataBand senderBlock(const QString& dataset, report::Band head, double top,
                             const SenderTexts& texts, const PartyStyle& style);

// The basis document's table, built the same way; the form adds its footer.
report::DataBand contractBlock(const QString& dataset, report::Band head, double top,
                               const QString& title, const QString& dateHead,
                               const PartyStyle& style);

// Suspends the bound controls of the queries (each once, null ones skipped) while it lives.
// Counted, so it nests with the dialog's own suspension.
class QueriesSuspended {
  public:
    explicit QueriesSuspended(const std::vector<db::Query*>& queries);
    ~QueriesSuspended();
    QueriesSuspended(const QueriesSuspended&) = delete;
    QueriesSuspended& operator=(const QueriesSuspended&) = delete;

  private:
    std::vector<db::Query*> queries_;
};

}  // namespace print_forms
