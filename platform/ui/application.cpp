#include "platform/ui/application.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace ui {

namespace {

// argc/argv must outlive the application object.
int g_argc = 1;
char g_name[] = "forestry";
char* g_argv[] = {g_name, nullptr};

std::uintptr_t g_host = 0;

// The foreign window made for the current host handle; owned here, dropped when the host
// changes or the application object goes away.
struct Foreign {
    std::uintptr_t handle = 0;
    QPointer<QWindow> window;
};
Foreign g_foreign;

// Runs while the application object is still whole, before its windowing system goes away.
void dropForeignWindow() {
    delete g_foreign.window.data();
    g_foreign = {};
}

}  // namespace

void ensureApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    static std::unique_ptr<QApplication> own;
    own = std::make_unique<QApplication>(g_argc, g_argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

QWidget* hostWidget(std::uintptr_t handle) {
    if (handle == 0) {
        return nullptr;
    }
    ensureApplication();
    return QWidget::find(static_cast<WId>(handle));
}

void setHostWindow(std::uintptr_t handle) {
    g_host = handle;
}

std::uintptr_t hostWindow() {
    return g_host;
}

QWindow* foreignHostWindow(std::uintptr_t handle) {
    if (handle == 0 || hostWidget(handle) != nullptr) {
        return nullptr;
    }
    if (g_foreign.handle == handle && g_foreign.window) {
        return g_foreign.window;
    }
    static bool cleanupRegistered = false;
    if (!cleanupRegistered) {
        qAddPostRoutine(dropForeignWindow);
        cleanupRegistered = true;
    }
    dropForeignWindow();
    QWindow* window = QWindow::fromWinId(static_cast<WId>(handle));
    if (window == nullptr) {
        return nullptr;
    }
    g_foreign = {handle, window};
    return window;
}

void attachToHost(QWidget* dialog, std::uintptr_t handle) {
    if (dialog == nullptr) {
        return;
    }
    if (handle == 0) {
        handle = g_host;
    }
    if (handle == 0) {
        return;
    }
    if (QWidget* host = hostWidget(handle)) {
        QWidget* owner = host->window();
        if (dialog->parentWidget() != owner && dialog != owner) {
            Qt::WindowFlags flags = dialog->windowFlags();
            if (!(flags & Qt::Window)) {
                flags |= Qt::Dialog;
            }
            dialog->setParent(owner, flags);
        }
        return;
    }
    if (QWindow* foreign = foreignHostWindow(handle)) {
        dialog->winId();  // the native window must exist to be made transient
        if (QWindow* own = dialog->windowHandle()) {
            own->setTransientParent(foreign);
        }
    }
}

void reactivateHost(std::uintptr_t handle) {
    if (handle == 0) {
        handle = g_host;
    }
    if (handle == 0) {
        return;
    }
    if (QWidget* host = hostWidget(handle)) {
        QWidget* window = host->window();
        window->raise();
        window->activateWindow();
        return;
    }
    if (QWindow* foreign = foreignHostWindow(handle)) {
        foreign->requestActivate();
    }
}

}  // namespace ui
