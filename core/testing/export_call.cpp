/*
 * Loads a library with dlopen and calls one of its dialog exports as a host would, while a QTimer
 * polls the modal dialog from inside the export's own event loop. closeWhenLoaded builds the tick
 * that waits for the dialog's "tmr" timer to stop, notes what it shows in the caller's SeenDialog
 * and rejects it; visibleDialog finds the window.
 */
#include "core/testing/export_call.h"

#include <dlfcn.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTabWidget>
#include <QTimer>

namespace forestrytest {

// RTLD_NOW resolves every symbol at load, so an unresolved one fails here with dlerror's text.
LoadedLibrary::LoadedLibrary(const char* file) : handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = why != nullptr ? why : "";
    }
}

LoadedLibrary::~LoadedLibrary() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

DialogExport* LoadedLibrary::dialog(const char* name) const {
    return handle_ != nullptr ? reinterpret_cast<DialogExport*>(dlsym(handle_, name)) : nullptr;
}

void callDialogExport(DialogExport* dialog, const QString& folder,
                      const std::function<bool()>& tick, int intervalMs) {
    const QByteArray narrow = QFile::encodeName(folder);
    QTimer poll;
    // Fires only while the blocking export runs its modal event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (tick()) {
            poll.stop();
        }
    });
    poll.start(intervalMs);
    dialog(0, narrow.constData(), narrow.constData());
    poll.stop();
}

std::function<bool()> closeWhenLoaded(const QString& objectName, SeenDialog& seen, int maxTicks) {
    // Every call counts, even with no dialog shown, so maxTicks bounds the whole wait.
    return [objectName, &seen, maxTicks, ticks = 0]() mutable {
        ++ticks;
        QDialog* d = visibleDialog();
        if (d == nullptr) {
            return false;
        }
        if (d->objectName() == objectName) {
            auto* timer = d->findChild<QTimer*>(QStringLiteral("tmr"));
            if (timer != nullptr && timer->isActive() && ticks < maxTicks) {
                return false;
            }
            // After maxTicks with "tmr" still active, loaded stays false.
            seen.loaded = timer != nullptr && !timer->isActive();
            seen.title = d->windowTitle();
            seen.size = d->size();
            if (auto* pc = d->findChild<QTabWidget*>(QStringLiteral("pc"))) {
                seen.pages = pc->count();
            }
        }
        d->reject();
        // Always false: ticking goes on until the export returns and callDialogExport stops the
        // timer.
        return false;
    };
}

QDialog* visibleDialog(const QString& objectName) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = qobject_cast<QDialog*>(w);
        if (d != nullptr && d->isVisible() &&
            (objectName.isEmpty() || d->objectName() == objectName)) {
            return d;
        }
    }
    return nullptr;
}

}  // namespace forestrytest
