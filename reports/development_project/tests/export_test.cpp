// The export as the host calls it: the library loaded with dlopen, DevelopmentProjectDialog
// called with narrow folder strings; the dialog opens modally over a project made from the seed
// template, builds its section tree, and closes.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <QTreeWidget>
#include <cstdint>

#include "platform/db/connection.h"
#include "platform/testsupport/tempdir.h"

namespace {

using DialogFn = void(std::uintptr_t, const char*, const char*);

TEST(DevelopmentProjectExport, OpensTheDialogOverTheProjectAndClosesIt) {
    void* lib = dlopen(FORESTRY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* dialog = reinterpret_cast<DialogFn*>(dlsym(lib, "DevelopmentProjectDialog"));
    ASSERT_NE(dialog, nullptr);

    testsupport::TempDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(FORESTRY_SEED_TEMPLATE), dir.file("forestry.db")));
    QFile(dir.file("forestry.db")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    testsupport::writeAll(dir.file("log_forestry.txt"), "");
    const QByteArray folder = QFile::encodeName(dir.path());
    QString title;
    int nodes = 0;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (d == nullptr || !d->isVisible() ||
                d->objectName() != QLatin1String("fmDevelopmentProject")) {
                continue;
            }
            auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("tv"));
            auto* timer = d->findChild<QTimer*>(QStringLiteral("tmr"));
            if ((timer == nullptr || timer->isActive() || tree == nullptr ||
                 tree->topLevelItemCount() == 0) &&
                ticks < 250) {
                return;
            }
            title = d->windowTitle();
            nodes = tree != nullptr ? tree->topLevelItemCount() : 0;
            d->reject();
            return;
        }
    });
    poll.start(20);
    dialog(0, folder.constData(), folder.constData());
    poll.stop();

    EXPECT_EQ(title, "Проект освоения лесов");
    EXPECT_EQ(nodes, 2);  // the header's root and the project dictionaries' root
    db::Connection c;
    c.open(dir.file("forestry.db"));
    EXPECT_EQ(c.scalar("Select Count(*) From ForestDevelopmentProject").toInt(), 1);
    EXPECT_EQ(c.scalar("Select Count(*) From Pol_DocumentStructure").toInt(), 91);
    const QString log = QString::fromUtf8(testsupport::readAll(dir.file("log_forestry.txt")));
    EXPECT_TRUE(log.contains("Проект освоения лесов...")) << log.toStdString();
    EXPECT_TRUE(log.contains("Окно проекта освоения лесов закрыто.")) << log.toStdString();
}

}  // namespace
