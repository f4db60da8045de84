/*
 * Checks that the SQL columns from print_forms::periodColumnsSql turn a stored period date into a
 * month name and a year only when the date is a real calendar day. Any other text is shown as
 * stored, and NULL gives empty texts. Each case runs the columns over a one-row derived table.
 */
#include "core/forms/print_forms.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/db/connection.h"
#include "platform/testsupport/printers.h"
#include "platform/testsupport/tempdir.h"

namespace {

TEST(PrintForms, ThePeriodNamesMonthsOfRealDatesAndShowsOtherTextAsStored) {
    testsupport::TempDir dir;
    const QString file = dir.file(QStringLiteral("empty.db"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));  // an empty file is an empty database
    }
    db::Connection con;
    con.open(file);
    // The derived table h binds the one parameter :D to both DateBegin and DateEnd, so each case
    // feeds the same value to both ends of the period.
    const QString sql = QStringLiteral("Select ") +
                        print_forms::periodColumnsSql().join(QStringLiteral(", ")) +
                        QStringLiteral(" From (Select :D as DateBegin, :D as DateEnd) h");
    struct Case {
        QVariant stored;
        const char* month;
        const char* year;
    };
    // 2024-02-29 is a leap day and is named. 2024-02-31 and 2023-02-29 are not real days, so they
    // come back unchanged with an empty year, as free text does.
    const Case cases[] = {
        {QStringLiteral("2024-03-05"), "Март", "2024"},
        {QStringLiteral("2024-12-01 10:20:30"), "Декабрь", "2024"},
        {QStringLiteral("05.03.2024"), "Март", "2024"},  // the form the dialogs show
        {QStringLiteral("2024-02-29"), "Февраль", "2024"},
        {QStringLiteral("2024-02-31"), "2024-02-31", ""},
        {QStringLiteral("2023-02-29"), "2023-02-29", ""},
        {QStringLiteral("0000-00-00"), "0000-00-00", ""},
        {QStringLiteral("31.02.2024"), "31.02.2024", ""},
        {QStringLiteral("март"), "март", ""},
        {QVariant(), "", ""},
    };
    for (const Case& c : cases) {
        const db::ExecResult r = con.execute(sql, QVariantList{c.stored});
        ASSERT_EQ(r.rows.size(), 1u);
        const QVariantList& row = r.rows.front();
        // Columns 0 and 1 are both expected to hold the month, and column 2 the year.
        EXPECT_EQ(row.value(0).toString(), QString::fromUtf8(c.month)) << c.stored.toString().toStdString();
        EXPECT_EQ(row.value(1).toString(), QString::fromUtf8(c.month)) << c.stored.toString().toStdString();
        EXPECT_EQ(row.value(2).toString(), QString::fromUtf8(c.year)) << c.stored.toString().toStdString();
    }
}

}  // namespace
