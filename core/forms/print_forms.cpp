#include "core/forms/print_forms.h"

#include <algorithm>
#include <array>

#include "platform/db/query.h"

namespace print_forms {

namespace {

const std::array<const char*, 12> kMonths = {"Январь",   "Февраль", "Март",   "Апрель",
                                             "Май",      "Июнь",    "Июль",   "Август",
                                             "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

}  // namespace

QString isStoredDateSql(const QString& column) {
    return QStringLiteral("ifnull(%1, '') Glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'")
        .arg(column);
}

QString monthNameSql(const QString& column) {
    QString sql = QStringLiteral("Case When %1 Then Case substr(%2, 6, 2)")
                      .arg(isStoredDateSql(column), column);
    for (size_t i = 0; i < kMonths.size(); ++i) {
        sql += QStringLiteral(" When '%1' Then '%2'")
                   .arg(static_cast<int>(i) + 1, 2, 10, QLatin1Char('0'))
                   .arg(QString::fromUtf8(kMonths[i]));
    }
    return sql + QStringLiteral(" Else '' End Else '' End");
}

QStringList periodColumnsSql() {
    return {
        monthNameSql(QStringLiteral("h.DateBegin")) + QStringLiteral(" as MonthBegin"),
        monthNameSql(QStringLiteral("h.DateEnd")) + QStringLiteral(" as MonthEnd"),
        QStringLiteral("Case When %1 Then substr(h.DateEnd, 1, 4) Else '' End as YearEnd")
            .arg(isStoredDateSql(QStringLiteral("h.DateEnd"))),
    };
}

QStringList senderContractColumnsSql(UnknownPartnerType unknown) {
    const QString type = unknown == UnknownPartnerType::LegalEntity
                             ? QStringLiteral("ifnull(p.PartnerType_ID, 0)")
                             : QStringLiteral("p.PartnerType_ID");
    // The identity document's column, empty for a legal entity (partner type 0).
    const auto identity = [&type](const char* column, const char* as) {
        return QStringLiteral("Case When %1 = 0 Then '' Else ed.%2 End as %3")
            .arg(type, QLatin1String(column), QLatin1String(as));
    };
    return {
        QStringLiteral("h.Partner_ID"),
        QStringLiteral("p.Org_Name"),
        QStringLiteral("p.Emp_LastName"),
        QStringLiteral("p.Emp_FirstName"),
        QStringLiteral("p.Emp_Partmonic"),
        QStringLiteral("p.Emp_Address"),
        QStringLiteral("p.Inn"),
        QStringLiteral("p.Ogrn"),
        QStringLiteral("p.Phone"),
        QStringLiteral("Case When p.ID Is Null Then Null Else Trim(ifnull(p.Emp_LastName, '') || "
                       "' ' || ifnull(p.Emp_FirstName, '') || ' ' || ifnull(p.Emp_Partmonic, "
                       "'')) End as Signer_Name"),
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
               "ed.ID = p.Emp_Document_ID Left Join Documents c On c.ID = h.Contract_ID Order By "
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
