// The export as the host calls it: the library loaded with dlopen, DeclarationDialog called
// by its C name with narrow strings; the dialog opens over the project, loads and is closed.

#include <gtest/gtest.h>

#include <QDialog>

#include "core/testing/export_call.h"
#include "reports/periodic/declaration/tests/fixture.h"

namespace {

TEST(DeclarationExport, OpensTheDialogOverTheProjectAndReturnsWhenItCloses) {
    declarationtest::Project project;
    forestrytest::LoadedLibrary lib(FORESTRY_LIBRARY);
    ASSERT_TRUE(lib.isLoaded()) << lib.error();
    auto* open = lib.dialog("DeclarationDialog");
    ASSERT_NE(open, nullptr);

    QString title;
    bool loaded = false;
    forestrytest::callDialogExport(open, project.path() + "/", [&] {
        QDialog* dialog = forestrytest::visibleDialog();
        // Closed once its deferred load has connected to the database.
        if (dialog == nullptr || !project.log().contains("Соединение с БД: ")) {
            return false;
        }
        title = dialog->windowTitle();
        loaded = true;
        dialog->reject();
        return true;
    });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(title, "Лесная декларация");
    EXPECT_EQ(project.count("ForestDeclaration"), 1);
    EXPECT_TRUE(project.log().contains("Оокно лесной декларации закрыто."));
}

}  // namespace
