/*
 * Holds the process-wide state behind Services: which implementation services() returns, the
 * installed lookup picker, and the start folders of file dialogs. setServices sets a replacement;
 * without one, a function-static QtServices is built on first use. The folders live only in
 * memory. SetProjectFolder sets the fallback and RememberDialogChoice records the folder per kind.
 * DialogStartFolder reads them back, and StartPath joins that result with a proposed name.
 */
#include "platform/ui/services.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "platform/ui/application.h"
#include "platform/ui/qt_services.h"

namespace ui {

namespace {
// Not owned; whoever installs it must reset it before destroying it.
Services* g_replacement = nullptr;

// Where the file dialogs of this process start: in memory only, as a desktop's common dialogs
// keep it for the running program.
struct DialogFolders {
    QString project;
    QHash<QString, QString> lastByKind;
};

DialogFolders& dialogFolders() {
    static DialogFolders folders;
    return folders;
}

QString withSlash(QString folder) {
    // Empty text stays empty instead of becoming "/".
    if (!folder.isEmpty() && !folder.endsWith(u'/')) {
        folder += u'/';
    }
    return folder;
}

LookupPicker& lookupPicker() {
    static LookupPicker picker;
    return picker;
}
}  // namespace

ClipboardContent Services::clipboardContent() {
    return {clipboardText(), QString()};
}

bool Services::pickLookup(LookupRequest& request) {
    const LookupPicker& picker = lookupPicker();
    // An empty function means no picker is installed, and the answer is false without a call.
    return picker ? picker(request) : false;
}

QString Services::openFileNameWithSuffix(QWidget* owner, const QString& caption,
                                         const QString& folder, const QString& filter,
                                         const QString&) {
    return openFileName(owner, caption, folder, filter);
}

void setLookupPicker(LookupPicker picker) {
    lookupPicker() = std::move(picker);
}

QString DialogKind(const QString& caption, const QString& filter) {
    // The filter wins: caption "Export" with filter "XML (*.xml)" gives "XML (*.xml)". Dialogs
    // with neither caption nor filter all share the empty kind.
    return filter.isEmpty() ? caption : filter;
}

QString DialogStartFolder(const QString& kind) {
    const DialogFolders& folders = dialogFolders();
    const QString last = folders.lastByKind.value(kind);
    // The remembered folder and the project folder are checked on disk at each call, so a folder
    // removed since is skipped.
    if (!last.isEmpty() && QFileInfo(last).isDir()) {
        return last;
    }
    if (!folders.project.isEmpty() && QFileInfo(folders.project).isDir()) {
        return folders.project;
    }
    return withSlash(QDir::homePath());
}

void RememberDialogChoice(const QString& kind, const QString& chosen) {
    if (chosen.isEmpty()) {
        return;
    }
    // The folder holding the choice is stored slash-ended: "/data/a/out.xml" gives "/data/a/".
    dialogFolders().lastByKind.insert(kind, withSlash(QFileInfo(chosen).absolutePath()));
}

void SetProjectFolder(const QString& folder, bool forgetChoices) {
    DialogFolders& folders = dialogFolders();
    folders.project =
        folder.isEmpty() ? QString() : withSlash(QFileInfo(folder).absoluteFilePath());
    if (forgetChoices) {
        folders.lastByKind.clear();
    }
}

QString StartPath(const QString& kind, const QString& proposedName) {
    // A relative name with a folder is appended as it is: "sub/x.xml" gives the start folder
    // followed by "sub/x.xml". An empty name gives the folder alone.
    if (!proposedName.isEmpty() && QDir::isAbsolutePath(proposedName)) {
        return proposedName;
    }
    return DialogStartFolder(kind) + proposedName;
}

Services& services() {
    if (g_replacement != nullptr) {
        return *g_replacement;
    }
    static QtServices qt;
    return qt;
}

void setServices(Services* replacement) {
    g_replacement = replacement;
}

void showError(QWidget* owner, const QString& text) {
    services().message(owner, kCaptionError, text, Buttons::Ok);
}

void showWarning(QWidget* owner, const QString& text) {
    services().message(owner, kCaptionWarning, text, Buttons::Ok);
}

void showInfo(QWidget* owner, const QString& text) {
    services().message(owner, kCaptionInfo, text, Buttons::Ok);
}

}  // namespace ui
