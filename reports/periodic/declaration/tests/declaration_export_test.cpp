// The export as the host calls it: the library loaded with dlopen, DeclarationDialog called
// by its C name with narrow strings; the dialog opens over the project, loads and is closed.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <cstdint>

#include "reports/periodic/declaration/tests/fixture.h"

namespace {

using DialogExport = void(std::uintptr_t, const char*, const char*);

TEST(DeclarationExport, OpensTheDialogOverTheProjectAndReturnsWhenItCloses) {
    declarationtest::Project project;
    void* lib = dlopen(FORESTRY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* open = reinterpret_cast<DialogExport*>(dlsym(lib, "DeclarationDialog"));
    ASSERT_NE(open, nullptr);

    QString title;
    bool loaded = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(w);
            if (dialog == nullptr || !dialog->isVisible()) {
                continue;
            }
            // Closed once its deferred load has connected to the database.
            if (project.log().contains("Соединение с БД: ")) {
                title = dialog->windowTitle();
                loaded = true;
                dialog->reject();
                poll.stop();
            }
        }
    });
    poll.start();
    const QByteArray folder = QFile::encodeName(project.path() + "/");
    open(0, folder.constData(), folder.constData());
    poll.stop();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(title, "Лесная декларация");
    EXPECT_EQ(project.count("ForestDeclaration"), 1);
    EXPECT_TRUE(project.log().contains("Оокно лесной декларации закрыто."));
    dlclose(lib);
}

}  // namespace
