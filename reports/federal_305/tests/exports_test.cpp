// The two dialog exports called the way the host calls them: the library loaded with dlopen,
// each dialog opened over a project made from the seed template and closed once it has loaded.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "reports/federal_305/tests/fixture.h"

namespace {

using DialogFn = void(std::uintptr_t, const char*, const char*);

class Exports : public ::testing::TestWithParam<const char*> {};

TEST_P(Exports, DialogOpensOverTheProjectAndClosesWithItsLogLines) {
    void* lib = dlopen(FORESTRY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* dialog = reinterpret_cast<DialogFn*>(dlsym(lib, GetParam()));
    ASSERT_NE(dialog, nullptr);

    fed305test::Project project;
    const bool protection = QByteArray(GetParam()) == "ProtectionDialog";
    const QString connected = QStringLiteral("Соединение с БД: ");
    // Whatever window is modal is closed once the dialog has connected (or after a while, so
    // that a failure never blocks the run).
    QDeadlineTimer deadline(10000);
    QString title;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (project.log().contains(connected) || deadline.hasExpired()) {
            title = modal->windowTitle();
            modal->close();
        }
    });
    closer.start(50);
    const QByteArray folder = QFile::encodeName(project.path());
    dialog(0, folder.constData(), folder.constData());
    closer.stop();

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
    dlclose(lib);
}

INSTANTIATE_TEST_SUITE_P(Library, Exports,
                         ::testing::Values("FireSecurityDialog", "ProtectionDialog"));

}  // namespace
