#include "platform/ui/application.h"

#include <locale.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTranslator>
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

// The last handle found to be a widget of this process. Once that widget is gone (a host that
// replaced its main window) the handle names nothing: it is never taken for a foreign window.
struct Local {
    std::uintptr_t handle = 0;
    QPointer<QWidget> widget;
};
Local g_local;

// Runs while the application object is still whole, before its windowing system goes away.
void dropForeignWindow() {
    delete g_foreign.window.data();
    g_foreign = {};
}

// The application object the library made, when it made one. A holder that outlives every call
// goes at unload, while Qt's libraries are still loaded.
std::unique_ptr<QApplication>& ownApplication() {
    static std::unique_ptr<QApplication> own;
    return own;
}

int g_callDepth = 0;
bool g_createdInCall = false;

QByteArray currentLocale() {
    const char* name = setlocale(LC_ALL, nullptr);
    return name != nullptr ? QByteArray(name) : QByteArray();
}

void restoreLocale(const QByteArray& name) {
    if (!name.isEmpty() && currentLocale() != name) {
        setlocale(LC_ALL, name.constData());
    }
}

void dropOwnApplication() {
    std::unique_ptr<QApplication>& own = ownApplication();
    if (!own) {
        return;
    }
    // What was left for deletion goes while the object that would deliver it still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    own.reset();
}

}  // namespace

void ensureApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // QApplication applies the environment's locale to the whole process (setlocale); the host
    // keeps its own: its printf and strtod must not start reading "1,5".
    const QByteArray hostLocale = currentLocale();
    ownApplication() = std::make_unique<QApplication>(g_argc, g_argv);
    restoreLocale(hostLocale);
    g_createdInCall = g_callDepth > 0;
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QApplication::setFont(uiFont());
    installQtTranslations();
}

QString installedFace(const QStringList& faces) {
    const QStringList installed = QFontDatabase::families();
    for (const QString& face : faces) {
        if (installed.contains(face, Qt::CaseInsensitive)) {
            return face;
        }
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QFont uiFont() {
    // The faces of the design's width first (Arial's metrics for Liberation Sans); the default
    // face where none of them is installed.
    QFont font(installedFace(
        {QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")}));
    font.setPointSize(8);
    return font;
}

QFont dialogFont() {
    // Asked for by name where Tahoma is missing, fontconfig would draw a far wider face and
    // shorten the titles the dialogs' widths were measured for.
    QFont font(installedFace({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans Narrow"),
                              QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("Arial")}));
    font.setPixelSize(12);
    return font;
}

bool ownsApplication() {
    return ownApplication() != nullptr && QCoreApplication::instance() == ownApplication().get();
}

bool installQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return false;
    }
    static const QString name = QStringLiteral("fx_qtbase_ru");
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly) != nullptr) {
        return true;
    }
    // The interface is Russian whatever the user's locale: Qt's own buttons and dialogs too.
    auto translator = std::make_unique<QTranslator>(app);
    translator->setObjectName(name);
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    QCoreApplication::installTranslator(translator.release());
    return true;
}

ExportCall::ExportCall() : locale_(currentLocale()) {
    ++g_callDepth;
}

ExportCall::~ExportCall() {
    --g_callDepth;
    if (g_callDepth == 0 && g_createdInCall) {
        g_createdInCall = false;
        try {
            dropOwnApplication();
        } catch (...) {
        }
    }
    restoreLocale(locale_);
}

QWidget* hostWidget(std::uintptr_t handle) {
    if (handle == 0) {
        return nullptr;
    }
    ensureApplication();
    QWidget* found = QWidget::find(static_cast<WId>(handle));
    if (found != nullptr) {
        g_local = {handle, found};
    } else if (g_local.handle == handle && g_local.widget) {
        g_local = {};  // the id is free again: another window may now have it
    }
    return found;
}

void setHostWindow(std::uintptr_t handle) {
    g_host = handle;
}

std::uintptr_t hostWindow() {
    return g_host;
}

QWindow* foreignHostWindow(std::uintptr_t handle) {
    if (handle == 0 || hostWidget(handle) != nullptr ||
        (g_local.handle == handle && !g_local.widget)) {
        return nullptr;
    }
    if (g_foreign.handle == handle && g_foreign.window) {
        return g_foreign.window;
    }
    // Post routines run once, at the end of the application object they were added under: the
    // next object (one per export call in a host without Qt) needs its own.
    qRemovePostRoutine(dropForeignWindow);
    qAddPostRoutine(dropForeignWindow);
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
        // The host's window only owns the dialog's window: a Qt child of it would go with it
        // when the host deletes its window (as it does when it replaces its main window) while
        // the dialog still runs. The dialog stays the caller's, on the host window's screen.
        QWidget* owner = host->window();
        if (dialog == owner || dialog->parentWidget() != nullptr) {
            return;
        }
        if (QScreen* screen = owner->screen()) {
            dialog->setScreen(screen);
        }
        owner->winId();
        dialog->winId();
        QWindow* own = dialog->windowHandle();
        if (own != nullptr && owner->windowHandle() != nullptr) {
            own->setTransientParent(owner->windowHandle());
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
