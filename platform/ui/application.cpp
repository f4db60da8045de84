#include "platform/ui/application.h"

#include <QApplication>
#include <QWidget>
#include <memory>

namespace ui {

namespace {

// argc/argv must outlive the application object.
int g_argc = 1;
char g_name[] = "forestry";
char* g_argv[] = {g_name, nullptr};

}  // namespace

void ensureApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    static std::unique_ptr<QApplication> own;
    own = std::make_unique<QApplication>(g_argc, g_argv);
}

QWidget* hostWidget(std::uintptr_t handle) {
    if (handle == 0) {
        return nullptr;
    }
    ensureApplication();
    return QWidget::find(static_cast<WId>(handle));
}

}  // namespace ui
