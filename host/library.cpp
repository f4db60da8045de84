/*
 * Binds the forestry library's exports at run time with dlopen and dlsym, and calls each one
 * through the C signature its Shape names. The static exports table is the single list that both
 * the host menu and call go by. call finds the symbol, converts the folder names and the message
 * to narrow byte strings, then picks the function type from the export's Shape and turns its
 * result into text.
 */
#include "host/library.h"

#include <dlfcn.h>

#include <QFile>

#include "platform/base/codepage.h"

namespace {

using DialogFn = void(std::uintptr_t, const char*, const char*);
using AppDialogFn = void(std::uintptr_t, const char*);
using PathDialogFn = const char*(std::uintptr_t);
using DbCheckFn = std::int32_t(std::uintptr_t, std::int32_t, const char*, const char*, const char*);
using LogStartFn = void(std::uintptr_t, const char*, std::int32_t, const char*);

// The host passes folders and files as the file system names them, as Qt encodes file names.
QByteArray narrow(const QString& s) {
    return base::toFileName(s);
}

}  // namespace

// Built once on first use; its order is the menu order.
const QList<ForestryLibrary::Export>& ForestryLibrary::exports() {
    static const QList<Export> all = {
        {"DeclarationDialog", Shape::Dialog, "Лесная декларация"},
        {"UsageReportDialog", Shape::Dialog, "Отчет об использовании лесов"},
        {"TaxDescCuttingDialog", Shape::Dialog, "Таксационное описание лесосеки"},
        {"ReproductionDialog", Shape::Dialog, "Отчет о воспроизводстве лесов"},
        {"DevelopmentProjectDialog", Shape::Dialog, "Проект освоения лесов"},
        {"FireSecurityDialog", Shape::Dialog, "Отчет об охране лесов от пожаров"},
        {"ProtectionDialog", Shape::Dialog, "Отчет о защите лесов"},
        {"SettingsDialog", Shape::AppDialog, "Настройки программы"},
        {"OpenAboutDialog", Shape::AppDialog, "О программе"},
        {"CreateLayersDialog", Shape::PathDialog, "Создать каталог слоев"},
        {"CheckDbVersion", Shape::DbCheck, "Проверить версию базы данных"},
        {"UpdateDatabase", Shape::DbCheck, "Обновить базу данных"},
        {"CreateLogFile", Shape::LogStart, "Начать журнал"},
    };
    return all;
}

ForestryLibrary::~ForestryLibrary() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

bool ForestryLibrary::load(const QString& fileName) {
    // RTLD_NOW resolves all symbols at load time, so a library with unresolved symbols fails here,
    // and dlerror's text is kept for error().
    handle_ = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        error_ = QString::fromLocal8Bit(dlerror());
        return false;
    }
    return true;
}

bool ForestryLibrary::has(const char* name) const {
    // False when no library is loaded, as well as when the symbol is absent.
    return handle_ != nullptr && dlsym(handle_, name) != nullptr;
}

QString ForestryLibrary::call(const char* name, std::uintptr_t window, const Folders& folders,
                              const QString& message) {
    void* fn = handle_ == nullptr ? nullptr : dlsym(handle_, name);
    if (fn == nullptr) {
        return QString();
    }
    const QByteArray app = narrow(folders.app);
    const QByteArray project = narrow(folders.project);
    const QByteArray templates = narrow(folders.templates);
    // Relies on the project folder ending with '/', as Folders requires: "/p/" gives
    // "/p/forestry.db".
    const QByteArray database = narrow(folders.project + QStringLiteral("forestry.db"));
    // Texts go in the system code page, as the map host passes them.
    const QByteArray text = base::toSystem(message);
    // A symbol that exists but is not in the exports table is never called; call then returns an
    // empty string.
    for (const Export& e : exports()) {
        if (qstrcmp(e.name, name) != 0) {
            continue;
        }
        switch (e.shape) {
            case Shape::Dialog:
                reinterpret_cast<DialogFn*>(fn)(window, app.constData(), project.constData());
                return QString();
            case Shape::AppDialog:
                reinterpret_cast<AppDialogFn*>(fn)(window, app.constData());
                return QString();
            case Shape::PathDialog: {
                const char* path = reinterpret_cast<PathDialogFn*>(fn)(window);
                // A null path gives an empty string; otherwise the bytes are decoded as a file
                // name.
                return path == nullptr ? QString() : QFile::decodeName(path);
            }
            case Shape::DbCheck: {
                const std::int32_t r = reinterpret_cast<DbCheckFn*>(fn)(
                    window, 16, app.constData(), templates.constData(), database.constData());
                // Any nonzero result counts as true.
                return r == 0 ? QStringLiteral("false") : QStringLiteral("true");
            }
            case Shape::LogStart:
                reinterpret_cast<LogStartFn*>(fn)(window, app.constData(), 16, text.constData());
                return QString();
        }
    }
    return QString();
}
