/*
 * Checks that a query-backed dataset feeds a report from the query's rows while leaving the query
 * where it was. The test builds a two-row table, registers a QueryDataset over the query under the
 * name the band's fields use, and then prepares a band with a summing footer three times. The
 * first time the query is not yet open, the second time it has been opened and moved to row 1, and
 * the third time one field names no column; the first and third must throw.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "platform/base/error.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/tests/fixture.h"
#include "platform/report/engine.h"
#include "platform/report/query_dataset.h"

namespace {

// The second row leaves Volume and Signed NULL, so the last two cells of its line print empty.
const char* const kSchema = R"(
CREATE TABLE FUR_NotWoodHarvesting (ID INTEGER PRIMARY KEY AUTOINCREMENT, UsageType TEXT,
  Area REAL, Volume REAL, Signed DATE);
INSERT INTO FUR_NotWoodHarvesting (UsageType, Area, Volume, Signed) VALUES
  ('Сенокошение', 1.5, 2, '2024-03-31'), ('Пчеловодство', 0.25, NULL, NULL);
)";

TEST(QueryDataset, PrintsTheRowsOfAQueryWithoutMovingItsCursor) {
    testsupport::TempDir dir;
    db::Connection con;
    con.open(dbtest::makeDatabase(dir, kSchema));
    db::Query q(&con);
    q.setObjectName("qNotWH");
    q.setSql("Select UsageType, Area, Volume, Signed From FUR_NotWoodHarvesting Order By ID");
    report::QueryDataset dataset(q);
    report::DataSources sources;
    sources.add("frQNotWoodHarvesting", dataset);

    report::Report r;
    r.pages.emplace_back();
    report::DataBand d;
    d.dataset = "frQNotWoodHarvesting";
    d.band.height = 5;
    report::CellStyle area;
    area.format = "0.0000";
    d.band.add(QRectF(0, 0, 40, 5), "[frQNotWoodHarvesting.UsageType]");
    d.band.add(QRectF(40, 0, 20, 5), "[frQNotWoodHarvesting.area]", area);  // any case
    d.band.add(QRectF(60, 0, 20, 5), "[frQNotWoodHarvesting.Volume]");
    d.band.add(QRectF(80, 0, 20, 5), "[frQNotWoodHarvesting.Signed]");
    d.footer.emplace();
    d.footer->height = 5;
    d.footer->add(QRectF(40, 0, 20, 5), "[SUM(frQNotWoodHarvesting.Area)]", area);
    r.pages[0].data.push_back(d);

    report::PreparedReport p;
    EXPECT_THROW(report::prepare(r, sources, p), base::Error);  // not open yet

    // Moving to row 1 and counting scroll events before preparing lets the test show that
    // preparing walks every row without moving the cursor or firing afterScroll.
    q.open();
    q.goToRow(1);
    int scrolls = 0;
    q.events.afterScroll = [&](db::Query&) { ++scrolls; };
    report::prepare(r, sources, p);
    // Only Area goes through 0.0000, so 1.5 prints as 1.5000 while the Volume of 2 stays 2; the
    // date prints day first, and the footer sums 1.5 + 0.25 to 1.7500.
    EXPECT_EQ(p.texts(), (QStringList{"Сенокошение", "1.5000", "2", "31.03.2024", "Пчеловодство",
                                      "0.2500", "", "", "1.7500"}));
    EXPECT_EQ(q.currentRow(), 1);
    EXPECT_EQ(scrolls, 0);

    d.band.cells[0].text = "[frQNotWoodHarvesting.Resource]";
    r.pages[0].data[0] = d;
    EXPECT_THROW(report::prepare(r, sources, p), base::Error);
}

}  // namespace
