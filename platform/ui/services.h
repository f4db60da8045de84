#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/ui/lookup_connection.h"

class QWidget;

namespace ui {

// What the lookup selection dialog is asked to show: a list over a statement of the caller's
// database, narrowed while the person types, placed on the row of the current code. The dialog
// itself belongs to the plug-in core; this layer only carries the request to it.
struct LookupRequest {
    QWidget* owner = nullptr;
    QString caption;
    // The caller's database the list is read from; not owned, null for none.
    const LookupConnection* connection = nullptr;
    QString sql;         // the list statement; field 0 is the hidden key
    QString keyField;    // the field whose value the choice returns
    QVariant code;       // in: the current value (none: null); out: the chosen value
    QString baseFilter;  // a condition appended after " Where " when not empty
    // The values of the :Name placeholders of baseFilter, in order of first appearance; they
    // are bound to the statement, never written into its text.
    QVariantList baseFilterValues;
    QString filterField;  // narrowed by the typed text
    QString sortField;
    QList<int> columnWidths;  // fields 1..n are shown with these widths
    int rowLines = 1;
    bool showRecordNumbers = false;
    // The editor of the list's rows, or empty for none: called with the owner window and the
    // row's key (null: a new row; out: the saved row's key); true when the row was saved.
    std::function<bool(QWidget*, QVariant&)> editor;
    // The table the editor's rows live in, from which a row of the list is deleted by its ID;
    // empty: the table the list's ID column comes from.
    QString editTable;
    // out, with a choice: the chosen row as the list showed it (its fields' names and its cells
    // exactly as stored), so that the caller can make sure it is still that row when it acts
    // on it, as other programs change the table meanwhile. Empty when the picker tells only
    // the key.
    QStringList chosenFields;
    QVariantList chosenCells;
};

// The lookup selection dialog: true and request.code set when the person chose a row; false
// (code unchanged) when cancelled.
using LookupPicker = std::function<bool(LookupRequest& request)>;

// What the clipboard holds for a paste: its plain text, and the HTML that the program which
// copied offered beside it (a text document's or a spreadsheet's table), empty when none.
struct ClipboardContent {
    QString text;
    QString html;
};

// The buttons of a message box and the answer the person gave.
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

// Every side effect with a person in the loop goes through this interface, so that tests can
// script the answers and record what was shown. Message boxes carry no icon.
//
// The owner is the window the box or dialog belongs to; nullptr means "no owner window".
class Services {
  public:
    virtual ~Services() = default;

    // A message box with the given caption ("Ошибка", "Предупреждение", "Информация").
    virtual Answer message(QWidget* owner, const QString& caption, const QString& text,
                           Buttons buttons) = 0;

    // File dialogs. The result is the chosen full name, or empty text when cancelled.
    // filter is in Qt's form ("XML (*.xml)"); proposedName may hold a folder and a name.
    //
    // A dialog given no folder starts where a desktop's common dialogs do: in the folder last
    // chosen in a dialog of the same kind during this process (see DialogStartFolder), the
    // project folder the first time.
    //
    // A save dialog with a filter names a file: replacing an existing one is asked about.
    // A save dialog without a filter takes the name as typed: an existing file or an existing
    // folder is returned as chosen without a question (a folder is not opened), and the caller
    // decides what to do with it. The callers without a filter name a folder to write into or a
    // new catalogue, and check the name themselves.
    virtual QString saveFileName(QWidget* owner, const QString& caption,
                                 const QString& proposedName, const QString& filter) = 0;
    virtual QString openFileName(QWidget* owner, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    // An open dialog in which a name typed without an extension gets defaultSuffix (without
    // the dot, "pdf") before the file is looked for, as the desktop's common dialogs do. The
    // default ignores the suffix.
    virtual QString openFileNameWithSuffix(QWidget* owner, const QString& caption,
                                           const QString& folder, const QString& filter,
                                           const QString& defaultSuffix);

    virtual QString clipboardText() = 0;
    // Puts a plain text on the clipboard in place of all it held.
    virtual void setClipboardText(const QString& text) = 0;
    // The text and the HTML on the clipboard. The default offers the text alone.
    virtual ClipboardContent clipboardContent();

    // Opens a file with its associated program, or an address in the user's browser.
    // False when nothing could be started.
    virtual bool openExternally(const QString& fileOrUrl) = 0;

    // The lookup selection dialog. The default runs the picker installed with setLookupPicker
    // and answers false when none is installed.
    virtual bool pickLookup(LookupRequest& request);
};

// Installs the lookup selection dialog (done once by the module that implements it); an
// empty function removes it.
void setLookupPicker(LookupPicker picker);

// The services in use: the Qt implementation unless a test installed another.
Services& services();

// Installs replacement services (tests); nullptr returns to the Qt implementation.
// The caller keeps ownership and must uninstall before destroying them.
void setServices(Services* replacement);

// The kind of a file dialog, whose last folder is remembered: its filter, or its caption when it
// has none (the documents' XML folders share one kind: no caption and no filter).
QString DialogKind(const QString& caption, const QString& filter);

// The folder (ending with '/') a file dialog of this kind starts in: the folder of the name last
// chosen in a dialog of the kind during this process; else the project folder the host works on
// (SetProjectFolder); else the user's home folder.
QString DialogStartFolder(const QString& kind);

// Remembers the folder holding the chosen name as the start of the next dialog of the kind.
// An empty name (a cancelled dialog) changes nothing.
void RememberDialogChoice(const QString& kind, const QString& chosen);

// The project folder the host works on, where file dialogs start the first time; set by every
// export that is given a project. Empty text forgets it (and every remembered folder, for
// tests, with forgetChoices).
void SetProjectFolder(const QString& folder, bool forgetChoices = false);

// The proposed name of a dialog placed in its start folder: a name with a folder of its own
// (an absolute path) is kept as it is; a bare name goes into DialogStartFolder(kind).
QString StartPath(const QString& kind, const QString& proposedName);

// Shorthands for the three kinds of box, with an OK button only.
void showError(QWidget* owner, const QString& text);
void showWarning(QWidget* owner, const QString& text);
void showInfo(QWidget* owner, const QString& text);

// The captions of the system's message boxes.
inline const QString kCaptionError = QStringLiteral("Ошибка");
inline const QString kCaptionWarning = QStringLiteral("Предупреждение");
inline const QString kCaptionInfo = QStringLiteral("Информация");

}  // namespace ui
