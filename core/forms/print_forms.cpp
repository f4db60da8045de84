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
