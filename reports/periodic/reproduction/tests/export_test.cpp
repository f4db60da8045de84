// The export as the host calls it: the library loaded with dlopen, ReproductionDialog called
// with narrow folder strings; the dialog opens modally over the project, loads, and closes.
// Only a sound project is used here: the library's own UI services are not the test's.

#include <gtest/gtest.h>

#include "core/testing/export_call.h"
#include "platform/testsupport/tempdir.h"
#include "reports/periodic/reproduction/tests/fixture.h"
#include "reports/periodic/reproduction/tests/rows.h"

namespace {

TEST(ReproductionExport, OpensTheDialogOverTheProjectAndClosesIt) {
    forestrytest::LoadedLibrary lib(FORESTRY_LIBRARY);
    ASSERT_TRUE(lib.isLoaded()) << lib.error();
    auto* dialog = lib.dialog("ReproductionDialog");
    ASSERT_NE(dialog, nullptr);

    reprotest::Project project(reprotest::kRows);
    project.writeSettings(QStringLiteral("fmReproduction"), 1000, 800);
    // The modal loop runs inside the export: a timer of ours looks at the dialog and closes it
    // once its deferred load has run (or gives up after a while).
    forestrytest::SeenDialog seen;
    forestrytest::callDialogExport(
        dialog, project.path(),
        forestrytest::closeWhenLoaded(QStringLiteral("fmReproduction"), seen));

    EXPECT_TRUE(seen.loaded);
    EXPECT_EQ(seen.title, "Отчет о воспроизводстве лесов");
    EXPECT_EQ(seen.pages, 5);
    EXPECT_EQ(seen.size, QSize(1000, 800));  // from the dialog's own rectangle
    EXPECT_EQ(project.scalar("Select Count(*) From Frp_Header").toInt(), 1);
    const QString log = project.log();
    EXPECT_TRUE(log.contains("Соединение с БД: " + project.dbFile())) << log.toStdString();
    EXPECT_TRUE(log.contains("Окно отчета о воспроизводстве лесов.")) << log.toStdString();
    // The window's rectangle went back to the settings file.
    const QByteArray cfg = testsupport::readAll(project.dir.file("forestry.cfg"));
    EXPECT_TRUE(cfg.contains("<fmReproduction")) << cfg.toStdString();
}

}  // namespace
