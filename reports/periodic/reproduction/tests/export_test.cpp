// The export as the host calls it: the library loaded with dlopen, ReproductionDialog called
// with narrow folder strings; the dialog opens modally over the project, loads, and closes.
// Only a sound project is used here: the library's own UI services are not the test's.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTabWidget>
#include <QTimer>
#include <cstdint>

#include "platform/testsupport/tempdir.h"
#include "reports/periodic/reproduction/tests/fixture.h"
#include "reports/periodic/reproduction/tests/rows.h"

namespace {

using DialogFn = void(std::uintptr_t, const char*, const char*);

TEST(ReproductionExport, OpensTheDialogOverTheProjectAndClosesIt) {
    void* lib = dlopen(FORESTRY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* dialog = reinterpret_cast<DialogFn*>(dlsym(lib, "ReproductionDialog"));
    ASSERT_NE(dialog, nullptr);

    reprotest::Project project(reprotest::kRows);
    testsupport::writeAll(
        project.dir.file("forestry.cfg"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forestDeclaration><settings>"
        "<dictionary_file/><rumb_format>0</rumb_format><win_scale>100</win_scale></settings>"
        "<forms><fmReproduction left=\"0\" top=\"0\" right=\"1000\" bottom=\"800\"/></forms>"
        "</forestDeclaration>");
    const QByteArray folder = QFile::encodeName(project.path());
    QString title;
    int pages = 0;
    QSize size;
    bool loaded = false;
    // The modal loop runs inside the export: a timer of ours looks at the dialog and closes it
    // once its deferred load has run (or gives up after a while).
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (d == nullptr || !d->isVisible()) {
                continue;
            }
            if (d->objectName() == QLatin1String("fmReproduction")) {
                auto* timer = d->findChild<QTimer*>(QStringLiteral("tmr"));
                if (timer != nullptr && timer->isActive() && ticks < 200) {
                    return;
                }
                loaded = timer != nullptr && !timer->isActive();
                title = d->windowTitle();
                size = d->size();
                if (auto* pc = d->findChild<QTabWidget*>(QStringLiteral("pc"))) {
                    pages = pc->count();
                }
            }
            d->reject();
            return;
        }
    });
    poll.start(20);
    dialog(0, folder.constData(), folder.constData());
    poll.stop();

    EXPECT_TRUE(loaded);
    EXPECT_EQ(title, "Отчет о воспроизводстве лесов");
    EXPECT_EQ(pages, 5);
    EXPECT_EQ(size, QSize(1000, 800));  // from the dialog's own rectangle
    EXPECT_EQ(project.scalar("Select Count(*) From Frp_Header").toInt(), 1);
    const QString log = project.log();
    EXPECT_TRUE(log.contains("Соединение с БД: " + project.dbFile())) << log.toStdString();
    EXPECT_TRUE(log.contains("Окно отчета о воспроизводстве лесов.")) << log.toStdString();
    // The window's rectangle went back to the settings file.
    const QByteArray cfg = testsupport::readAll(project.dir.file("forestry.cfg"));
    EXPECT_TRUE(cfg.contains("<fmReproduction")) << cfg.toStdString();
    dlclose(lib);
}

}  // namespace
