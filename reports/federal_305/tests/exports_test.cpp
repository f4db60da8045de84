// The two dialog exports called the way the host calls them: the library loaded with dlopen,
// each dialog opened over a project made from the seed template and closed once it has loaded.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>

#include "core/testing/export_call.h"
#include "reports/federal_305/tests/fixture.h"

namespace {

class Exports : public ::testing::TestWithParam<const char*> {};

TEST_P(Exports, DialogOpensOverTheProjectAndClosesWithItsLogLines) {
    forestrytest::LoadedLibrary lib(FORESTRY_LIBRARY);
    ASSERT_TRUE(lib.isLoaded()) << lib.error();
    auto* dialog = lib.dialog(GetParam());
    ASSERT_NE(dialog, nullptr);

    fed305test::Project project;
    const bool protection = QByteArray(GetParam()) == "ProtectionDialog";
    const QString connected = QStringLiteral("Соединение с БД: ");
    // Whatever window is modal is closed once the dialog has connected (or after a while, so
    // that a failure never blocks the run).
    QDeadlineTimer deadline(10000);
    QString title;
    forestrytest::callDialogExport(
        dialog, project.path(),
        [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && (project.log().contains(connected) || deadline.hasExpired())) {
                title = modal->windowTitle();
                modal->close();
            }
            return false;
        },
        50);

    EXPECT_EQ(title, protection ? "Отчет о защите лесов" : "Отчет об охране лесов от пожаров");
    const QString log = project.log();
    EXPECT_TRUE(log.contains(connected)) << log.toStdString();
    EXPECT_TRUE(log.contains(protection ? "Окно отчета защиты лесов закрыто."
                                        : "Окно отчета охраны лесов от пожаров закрыто."));
    EXPECT_EQ(project
                  .scalar(protection ? "Select Count(*) From Fpt_Header"
                                     : "Select Count(*) From Ffs_Header")
                  .toInt(),
              1);
}

INSTANTIATE_TEST_SUITE_P(Library, Exports,
                         ::testing::Values("FireSecurityDialog", "ProtectionDialog"));

}  // namespace
