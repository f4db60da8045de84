// The export as the host calls it: the library loaded with dlopen, DevelopmentProjectDialog
// called with narrow folder strings; the dialog opens modally over a project made from the seed
// template, builds its section tree, and closes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>

#include "core/testing/export_call.h"
#include "core/testing/project_fixture.h"

namespace {

TEST(DevelopmentProjectExport, OpensTheDialogOverTheProjectAndClosesIt) {
    forestrytest::LoadedLibrary lib(FORESTRY_LIBRARY);
    ASSERT_TRUE(lib.isLoaded()) << lib.error();
    auto* dialog = lib.dialog("DevelopmentProjectDialog");
    ASSERT_NE(dialog, nullptr);

    // The project database and the log only.
    forestrytest::Layout layout;
    layout.dictionary = forestrytest::Layout::Dictionary::None;
    layout.appLink.clear();
    const forestrytest::Project project(QString(), layout);
    ASSERT_TRUE(project.ready());
    QString title;
    int nodes = 0;
    int ticks = 0;
    int settled = 0;
    QStringList warnings;
    forestrytest::callDialogExport(dialog, project.path(), [&] {
        ++ticks;
        // The warning after the load is a message box of its own: it is read and closed.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warnings << box->windowTitle() + ": " + box->text();
            box->accept();
            return false;
        }
        QDialog* d = forestrytest::visibleDialog(QStringLiteral("fmDevelopmentProject"));
        if (d == nullptr) {
            return false;
        }
        auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("tv"));
        auto* timer = d->findChild<QTimer*>(QStringLiteral("tmr"));
        if ((timer == nullptr || timer->isActive() || tree == nullptr ||
             tree->topLevelItemCount() == 0) &&
            ticks < 250) {
            return false;
        }
        // A warning would be queued by the load and come a tick after the tree is filled: a
        // few more ticks give it the time.
        if (++settled < 10 && ticks < 250) {
            return false;
        }
        title = d->windowTitle();
        nodes = tree != nullptr ? tree->topLevelItemCount() : 0;
        d->reject();
        return false;
    });

    EXPECT_EQ(title, "Проект освоения лесов");
    // A project made from the current template is not told to update: the hunting measures'
    // year, which no table keeps, stays read-only without a word.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    EXPECT_EQ(nodes, 2);  // the header's root and the project dictionaries' root
    EXPECT_EQ(project.count("ForestDevelopmentProject"), 1);
    EXPECT_EQ(project.count("Pol_DocumentStructure"), 91);
    const QString log = project.log();
    EXPECT_TRUE(log.contains("Проект освоения лесов...")) << log.toStdString();
    EXPECT_TRUE(log.contains("Окно проекта освоения лесов закрыто.")) << log.toStdString();
}

}  // namespace
