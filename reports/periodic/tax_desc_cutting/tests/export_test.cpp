// The export as the host calls it: the library loaded with dlopen, TaxDescCuttingDialog called
// with narrow folder strings; the dialog opens modally over the project, loads, and closes.

#include <gtest/gtest.h>

#include "core/testing/export_call.h"
#include "reports/periodic/tax_desc_cutting/tests/fixture.h"

namespace {

TEST(TaxDescCuttingExport, OpensTheDialogOverTheProjectAndClosesIt) {
    forestrytest::LoadedLibrary lib(FORESTRY_LIBRARY);
    ASSERT_TRUE(lib.isLoaded()) << lib.error();
    auto* dialog = lib.dialog("TaxDescCuttingDialog");
    ASSERT_NE(dialog, nullptr);

    tdctest::Project project;
    project.writeSettings(QStringLiteral("fmTaxDescCutting"), 1100, 700);
    // The modal loop runs inside the export: a timer of ours looks at the dialog and closes it
    // once its deferred load has run (or gives up after a while).
    forestrytest::SeenDialog seen;
    forestrytest::callDialogExport(
        dialog, project.path(),
        forestrytest::closeWhenLoaded(QStringLiteral("fmTaxDescCutting"), seen));

    EXPECT_TRUE(seen.loaded);
    EXPECT_EQ(seen.title, "Таксационное описание лесосеки");
    EXPECT_EQ(seen.pages, 6);
    EXPECT_EQ(project
                  .scalar("Select Count(*) From TDC_Header Where Location_ID in (Select ID "
                          "From ForestLocations)")
                  .toInt(),
              1);
    const QString log = project.log();
    EXPECT_TRUE(log.contains("Открытие окна таксационного описания лесосеки..."))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Соединение с БД: " + project.dbFile())) << log.toStdString();
    // Neither moved nor resized by the person: the settings file keeps the rectangle it had,
    // not the place where the frame centred the window.
    const QByteArray cfg = testsupport::readAll(project.dir.file("forestry.cfg"));
    EXPECT_TRUE(cfg.contains("<fmTaxDescCutting left=\"0\" top=\"0\" right=\"1100\" "
                             "bottom=\"700\"/>"))
        << cfg.toStdString();
}

}  // namespace
