#include "core/forms/print_forms.h"

#include <QRectF>
#include <algorithm>
#include <array>

#include "platform/db/query.h"
#include "platform/report/layout.h"

namespace print_forms {

namespace {

const std::array<const char*, 12> kMonths = {"Январь",   "Февраль", "Март",   "Апрель",
                                             "Май",      "Июнь",    "Июль",   "Август",
                                             "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

struct PartyColumn {
    double width;
    const char* field;
    bool centred;  // codes and numbers; texts at the left
};

const std::vector<PartyColumn> kSenderColumns = {
    {25, "Org_Name", false},      {15, "Emp_LastName", false}, {13, "Emp_FirstName", false},
    {15, "Emp_Partmonic", false}, {15, "Emp_Doc_Name", false}, {10, "Emp_Doc_Series", true},
    {12, "Emp_Doc_Number", true}, {19.5, "Ogrn", true},        {16, "Inn", true},
    {31.5, "Emp_Address", false}, {18, "Phone", false},
};

const std::vector<PartyColumn> kContractColumns = {
    {70, "Contract_Name", false},
    {45, "Contract_Number", true},
    {45, "Contract_RegNumber", true},
    {30, "Contract_Date", true},
};

std::vector<double> widthsOf(const std::vector<PartyColumn>& columns) {
    std::vector<double> out;
    for (const PartyColumn& c : columns) {
        out.push_back(c.width);
    }
    return out;
}

// The record's row: every field in its framed cell, the row growing to its longest text.
report::Band partyRow(const QString& name, const QString& dataset,
                      const std::vector<PartyColumn>& columns, const PartyStyle& style) {
    report::Band band;
    band.name = name;
    band.height = style.row;
    double x = 0;
    for (const PartyColumn& c : columns) {
        report::CellStyle cellStyle =
            report::boxedStyle(style.family, style.dataSize,
                               c.centred ? report::HAlign::Center : report::HAlign::Left);
        cellStyle.stretch = true;
        report::TextCell& cell =
            band.add(QRectF(x, 0, c.width, style.row),
                     QStringLiteral("[%1.%2]").arg(dataset, QLatin1String(c.field)), cellStyle);
        cell.name = QLatin1String(c.field);
        x += c.width;
    }
    return band;
}

// The head's title line and column heads from `top`, then the table over the record.
report::DataBand partyBlock(const QString& dataset, report::Band head, double top,
                            const QString& title, const std::vector<report::GridCell>& heads,
                            const QString& rowName, const std::vector<PartyColumn>& columns,
                            const PartyStyle& style) {
    double y = top;
    y += report::addText(head, 0, y, style.width, title,
                         report::textStyle(style.family, 8, report::HAlign::Left, true));
    y += 0.5;
    y += report::addGrid(head, y, widthsOf(columns), heads,
                         report::boxedStyle(style.family, style.headSize), 3);
    head.height = y;

    report::DataBand d;
    d.dataset = dataset;
    d.header = std::move(head);
    d.band = partyRow(rowName, dataset, columns, style);
    d.blankRowWhenEmpty = true;
    return d;
}

}  // namespace

report::DataBand senderBlock(const QString& dataset, report::Band head, double top,
                             const SenderTexts& texts, const PartyStyle& style) {
    head.name = QStringLiteral("bSenderHead");
    const std::vector<report::GridCell> heads = {
        {0, 0, 2, 1, QStringLiteral("Наименование (включая организационно-правовую форму)")},
        {0, 1, 2, 1, QStringLiteral("Фамилия")},
        {0, 2, 2, 1, QStringLiteral("Имя")},
        {0, 3, 2, 1, QStringLiteral("Отчество (при наличии)")},
        {0, 4, 1, 3, texts.identityHead},
        {1, 4, 1, 1, QStringLiteral("наименование")},
        {1, 5, 1, 1, QStringLiteral("серия")},
        {1, 6, 1, 1, QStringLiteral("номер")},
        {0, 7, 2, 1, QStringLiteral("ОГРН/ОГРНИП")},
        {0, 8, 2, 1, QStringLiteral("ИНН")},
        {0, 9, 2, 1, QStringLiteral("Место нахождения")},
        {0, 10, 2, 1, texts.phoneHead},
    };
    return partyBlock(dataset, std::move(head), top, texts.title, heads, QStringLiteral("bSender"),
                      kSenderColumns, style);
}

report::DataBand contractBlock(const QString& dataset, report::Band head, double top,
                               const QString& title, const QString& dateHead,
                               const PartyStyle& style) {
    head.name = QStringLiteral("bContractHead");
    const std::vector<report::GridCell> heads = {
        {0, 0, 2, 1, QStringLiteral("Вид документа")},
        {0, 1, 1, 2, QStringLiteral("Номер")},
        {1, 1, 1, 1, QStringLiteral("договора аренды лесного участка или иного документа")},
        {1, 2, 1, 1, QStringLiteral("государственной регистрации")},
        {0, 3, 2, 1, dateHead},
    };
    return partyBlock(dataset, std::move(head), top, title, heads, QStringLiteral("bContract"),
                      kContractColumns, style);
}

QString storedDateSql(const QString& column) {
    // A text that only looks like a date ("2024-02-31", "0000-00-00") is not one: the date
    // functions move it to another day or give NULL.
    const QString iso = QStringLiteral("substr(%1, 1, 10)").arg(column);
    const QString shown =
        QStringLiteral("(substr(%1, 7, 4) || '-' || substr(%1, 4, 2) || '-' || substr(%1, 1, 2))")
            .arg(column);
    return QStringLiteral(
               "(Case When ifnull(%1, '') Glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' And "
               "date(%2, '+0 days') = %2 Then %2 "
               "When ifnull(%1, '') Glob '[0-9][0-9].[0-9][0-9].[0-9][0-9][0-9][0-9]*' And "
               "date(%3, '+0 days') = %3 Then %3 End)")
        .arg(column, iso, shown);
}

QString isStoredDateSql(const QString& column) {
    return storedDateSql(column) + QStringLiteral(" Is Not Null");
}

QString monthNameSql(const QString& column) {
    QString sql = QStringLiteral("Case substr(%1, 6, 2)").arg(storedDateSql(column));
    for (size_t i = 0; i < kMonths.size(); ++i) {
        sql += QStringLiteral(" When '%1' Then '%2'")
                   .arg(static_cast<int>(i) + 1, 2, 10, QLatin1Char('0'))
                   .arg(QString::fromUtf8(kMonths[i]));
    }
    // What is not a date is printed as it is stored rather than as some month.
    return sql + QStringLiteral(" Else ifnull(%1, '') End").arg(column);
}

QStringList periodColumnsSql() {
    const auto year = [](const char* column) {
        return QStringLiteral("substr(%1, 1, 4)").arg(storedDateSql(QLatin1String(column)));
    };
    const QString begin = year("h.DateBegin");
    const QString end = year("h.DateEnd");
    // The line names the end's year once; a period that begins in another year names that
    // year beside its first month, so that the paper states the period the document files
    // ("за Декабрь 2024 - Февраль 2025 года", not a December of the end's year).
    return {
        QStringLiteral("(%1) || (Case When %2 <> %3 Then ' ' || %2 Else '' End) as MonthBegin")
            .arg(monthNameSql(QStringLiteral("h.DateBegin")), begin, end),
        monthNameSql(QStringLiteral("h.DateEnd")) + QStringLiteral(" as MonthEnd"),
        QStringLiteral("ifnull(%1, '') as YearEnd").arg(end),
    };
}

QString trimmedSql(const QString& column) {
    // Blanks and the control characters below them, as a value is trimmed for the XML.
    QStringList codes;
    for (int c = 1; c <= 32; ++c) {
        codes.append(QString::number(c));
    }
    return QStringLiteral("Trim(%1, char(%2))").arg(column, codes.join(QLatin1Char(',')));
}

QString eitherSql(const QString& representative, const QString& own) {
    return QStringLiteral("Coalesce(NullIf(%1, ''), %2)")
        .arg(trimmedSql(representative), trimmedSql(own));
}

QString signerNameSql(const QString& alias) {
    const auto part = [&](const char* column) {
        return QStringLiteral("ifnull(%1, '')")
            .arg(eitherSql(alias + QStringLiteral(".Emp_") + QLatin1String(column),
                           alias + QLatin1Char('.') + QLatin1String(column)));
    };
    return QStringLiteral("Trim(%1 || ' ' || %2 || ' ' || %3)")
        .arg(part("LastName"), part("FirstName"), part("Partmonic"));
}

QStringList senderContractColumnsSql(UnknownPartnerType unknown) {
    const QString type = unknown == UnknownPartnerType::LegalEntity
                             ? QStringLiteral("ifnull(p.PartnerType_ID, 0)")
                             : QStringLiteral("p.PartnerType_ID");
    // The identity document's column, empty for a legal entity (partner type 0): the
    // representative's document, or without one the person's own, as the names beside it.
    const auto identity = [&type](const char* column, const char* as) {
        return QStringLiteral(
                   "Case When %1 = 0 Then '' When ed.ID Is Not Null Then ed.%2 Else od.%2 End as "
                   "%3")
            .arg(type, QLatin1String(column), QLatin1String(as));
    };
    // The names the writers file for the signer: the representative's, or without one the
    // forest user's own (a private person signing for himself).
    const auto name = [](const char* column) {
        return eitherSql(QStringLiteral("p.Emp_") + QLatin1String(column),
                         QStringLiteral("p.") + QLatin1String(column)) +
               QStringLiteral(" as Emp_") + QLatin1String(column);
    };
    return {
        QStringLiteral("h.Partner_ID"),
        QStringLiteral("p.Org_Name"),
        name("LastName"),
        name("FirstName"),
        name("Partmonic"),
        QStringLiteral("p.Emp_Address"),
        QStringLiteral("p.Inn"),
        QStringLiteral("p.Ogrn"),
        // The contact phone the writers file.
        QStringLiteral("p.Emp_Phone as Phone"),
        QStringLiteral("Case When p.ID Is Null Then Null Else ") +
            signerNameSql(QStringLiteral("p")) + QStringLiteral(" End as Signer_Name"),
        identity("Doc_Name", "Emp_Doc_Name"),
        identity("Doc_Series", "Emp_Doc_Series"),
        identity("Doc_Number", "Emp_Doc_Number"),
        QStringLiteral("h.Signer_Date"),
        QStringLiteral("h.Contract_ID"),
        QStringLiteral("c.Doc_Name as Contract_Name"),
        QStringLiteral("c.Doc_Series as Contract_Series"),
        QStringLiteral("c.Doc_Number as Contract_Number"),
        QStringLiteral("c.Doc_Date as Contract_Date"),
        QStringLiteral("h.Contract_RegNumber"),
        QStringLiteral("h.Contract_RegDate"),
    };
}

QString headerFromSql(const QString& table) {
    // The header has one row; should a second have crept in, the form still shows one sender.
    return QStringLiteral(
               " From %1 h Left Join Partners p On p.ID = h.Partner_ID Left Join Documents ed On "
               "ed.ID = p.Emp_Document_ID Left Join Documents od On od.ID = p.Document_ID Left "
               "Join "
               "Documents c On c.ID = h.Contract_ID Order By "
               "h.ID Limit 1")
        .arg(table);
}

QString periodLine(const QString& dataset) {
    return QStringLiteral(
               "за [%1.MonthBegin] - [%1.MonthEnd] [%1.YearEnd] года "
               "(нарастающим итогом)")
        .arg(dataset);
}

QueriesSuspended::QueriesSuspended(const std::vector<db::Query*>& queries) {
    for (db::Query* q : queries) {
        if (q != nullptr && std::find(queries_.begin(), queries_.end(), q) == queries_.end()) {
            q->disableControls();
            queries_.push_back(q);
        }
    }
}

QueriesSuspended::~QueriesSuspended() {
    for (db::Query* q : queries_) {
        q->enableControls();
    }
}

}  // namespace print_forms
