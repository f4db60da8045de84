#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/report/engine.h"

namespace {

TEST(Engine, Smoke) {
    report::MemoryDataset ds({"A"});
    ds.addRow({1});
    report::DataSources src;
    src.add("frA", ds);
    report::Report r;
    r.pages.emplace_back();
    report::DataBand d;
    d.dataset = "frA";
    d.band.height = 5;
    d.band.add(QRectF(0, 0, 20, 5), "[frA.A]");
    r.pages[0].data.push_back(d);
    report::PreparedReport p;
    report::prepare(r, src, p);
    EXPECT_EQ(p.texts(), QStringList{"1"});
}

}  // namespace
