// The export as the host calls it: the library loaded with dlopen, TaxDescCuttingDialog called
// with narrow folder strings; the dialog opens modally over the project, loads, and closes.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTabWidget>
#include <QTimer>
#include <cstdint>

#include "reports/periodic/tax_desc_cutting/tests/fixture.h"

namespace {

using DialogFn = void(std::uintptr_t, const char*, const char*);

TEST(TaxDescCuttingExport, OpensTheDialogOverTheProjectAndClosesIt) {
    void* lib = dlopen(FORESTRY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* dialog = reinterpret_cast<DialogFn*>(dlsym(lib, "TaxDescCuttingDialog"));
    ASSERT_NE(dialog, nullptr);

    tdctest::Project project;
    testsupport::writeAll(
        project.dir.file("forestry.cfg"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><forestDeclaration><settings>"
        "<dictionary_file/><rumb_format>0</rumb_format><win_scale>100</win_scale></settings>"
        "<forms><fmTaxDescCutting left=\"0\" top=\"0\" right=\"1100\" bottom=\"700\"/></forms>"
        "</forestDeclaration>");
    const QByteArray folder = QFile::encodeName(project.path());
    QString title;
    int pages = 0;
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
            if (d->objectName() == QLatin1String("fmTaxDescCutting")) {
                auto* timer = d->findChild<QTimer*>(QStringLiteral("tmr"));
                if (timer != nullptr && timer->isActive() && ticks < 200) {
                    return;
                }
                loaded = timer != nullptr && !timer->isActive();
                title = d->windowTitle();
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
    EXPECT_EQ(title, "Таксационное описание лесосеки");
    EXPECT_EQ(pages, 6);
    EXPECT_EQ(project
                  .scalar("Select Count(*) From TDC_Header Where Location_ID in (Select ID "
                          "From ForestLocations)")
                  .toInt(),
              1);
    const QString log = project.log();
    EXPECT_TRUE(log.contains("Открытие окна таксационного описания лесосеки..."))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Соединение с БД: " + project.dbFile())) << log.toStdString();
    // The window's rectangle went back to the settings file: its size as it was opened, its
    // place where the frame centred it.
    const QByteArray cfg = testsupport::readAll(project.dir.file("forestry.cfg"));
    EXPECT_TRUE(cfg.contains("<fmTaxDescCutting")) << cfg.toStdString();
    EXPECT_FALSE(cfg.contains("<fmTaxDescCutting left=\"0\" top=\"0\"")) << cfg.toStdString();
    dlclose(lib);
}

}  // namespace
