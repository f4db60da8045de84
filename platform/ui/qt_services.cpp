/*
 * Implements QtServices with Qt widgets: message boxes, file-name dialogs, clipboard access and
 * opening files or URLs with the desktop. Every method calls ensureApplication first. The file
 * dialogs share one path. DialogKind names the dialog from its caption and filter, StartPath or
 * DialogStartFolder gives where it opens, and RememberDialogChoice receives the result. For saving
 * and plain opening, that result is passed even when it is empty after a cancel.
 */
#include "platform/ui/qt_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "platform/ui/application.h"
#include "platform/ui/scaling.h"

namespace ui {

Answer QtServices::message(QWidget* owner, const QString& caption, const QString& text,
                           Buttons buttons) {
    ensureApplication();
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::NoButton, owner);
    switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // The Ok button itself lands in default. Any other result, such as a box closed without one of
    // the three answers, gives Ok for an Ok box and Cancel otherwise.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        default:
            return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

namespace {

// A save dialog that takes the name as typed: an existing folder typed or chosen is returned as
// the target instead of being opened, and nothing is asked about an existing file. Folders are
// still entered by a double click or the dialog's own navigation.
class NameAsTypedDialog : public QFileDialog {
  public:
    NameAsTypedDialog(QWidget* owner, const QString& caption, const QString& start)
        : QFileDialog(owner, caption) {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        // Only the dialog of Qt's own lets an existing folder be the answer.
        setOption(QFileDialog::DontUseNativeDialog, true);
        setOption(QFileDialog::DontConfirmOverwrite, true);
        // Qt labels the button "Open" while the name is a folder's; here it saves into it.
        setLabelText(QFileDialog::Accept, QFileDialog::tr("&Save"));
        // "fileNameEdit" and "buttonBox" are names of children of Qt's own dialog. When they are
        // absent, relabelling and the typed-name check are skipped.
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            connect(edit, &QLineEdit::textChanged, this, [this] { relabel(); });
        }
        const QFileInfo info(start);
        // A start ending in '/' opens that folder with no name preselected. Any other start is
        // split, so ".../out/report.txt" opens ".../out" with "report.txt" selected.
        if (start.endsWith(u'/')) {
            setDirectory(start);
        } else {
            setDirectory(info.absolutePath());
            selectFile(info.fileName());
        }
    }

    QString chosen() const { return chosen_; }

  protected:
    // Qt sizes the dialog as it is shown; on a small or scaled screen it is no larger than the
    // screen, so that its buttons stay on it.
    void showEvent(QShowEvent* event) override {
        // The base handler runs first so that Qt's sizing is done before limitToScreen shrinks the
        // dialog.
        QFileDialog::showEvent(event);
        limitToScreen(this);
    }

  public:
    void accept() override {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit != nullptr ? edit->text().trimmed() : QString();
        const QStringList files = selectedFiles();
        // A typed name that resolves to an existing folder is returned instead of being entered,
        // and QDialog::accept bypasses QFileDialog's navigation. Typing "exports" where that
        // folder exists returns its cleaned full path. An empty name or ".." is excluded, so those
        // still navigate.
        if (!typed.isEmpty() && typed != QLatin1String("..") && !files.isEmpty() &&
            QFileInfo(files.first()).isDir()) {
            chosen_ = QDir::cleanPath(files.first());
            QDialog::accept();
            return;
        }
        // QFileDialog::accept may only navigate and leave the dialog open, so chosen_ is set only
        // when the dialog really accepted.
        QFileDialog::accept();
        if (result() == QDialog::Accepted && !selectedFiles().isEmpty()) {
            chosen_ = selectedFiles().first();
        }
    }

  private:
    // Restores the save label on every edit of the name, after Qt has switched the button to its
    // "Open" text.
    void relabel() {
        if (auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
            if (QPushButton* button = box->button(QDialogButtonBox::Open)) {
                button->setText(labelText(QFileDialog::Accept));
            }
        }
    }

    QString chosen_;
};

}  // namespace

QString QtServices::saveFileName(QWidget* owner, const QString& caption,
                                 const QString& proposedName, const QString& filter) {
    ensureApplication();
    const QString kind = DialogKind(caption, filter);
    const QString start = StartPath(kind, proposedName);
    QString chosen;
    // Without a filter the name-as-typed dialog is used. With a filter the static dialog is used,
    // and it may be native and asks before overwriting an existing file.
    if (filter.isEmpty()) {
        NameAsTypedDialog dialog(owner, caption, start);
        if (dialog.exec() == QDialog::Accepted) {
            chosen = dialog.chosen();
        }
    } else {
        chosen = QFileDialog::getSaveFileName(owner, caption, start, filter);
    }
    RememberDialogChoice(kind, chosen);
    return chosen;
}

QString QtServices::openFileName(QWidget* owner, const QString& caption, const QString& folder,
                                 const QString& filter) {
    ensureApplication();
    const QString kind = DialogKind(caption, filter);
    const QString chosen = QFileDialog::getOpenFileName(
        owner, caption, folder.isEmpty() ? DialogStartFolder(kind) : folder, filter);
    RememberDialogChoice(kind, chosen);
    return chosen;
}

QString QtServices::openFileNameWithSuffix(QWidget* owner, const QString& caption,
                                           const QString& folder, const QString& filter,
                                           const QString& defaultSuffix) {
    ensureApplication();
    const QString kind = DialogKind(caption, filter);
    QFileDialog dialog(owner, caption, folder.isEmpty() ? DialogStartFolder(kind) : folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog adds the suffix to a typed name; not every desktop's dialog does.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDefaultSuffix(defaultSuffix);
    // A cancelled dialog returns early, so RememberDialogChoice is not called here, unlike in the
    // other two dialogs.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    RememberDialogChoice(kind, chosen);
    return chosen;
}

QString QtServices::clipboardText() {
    ensureApplication();
    return QApplication::clipboard()->text();
}

void QtServices::setClipboardText(const QString& text) {
    ensureApplication();
    QApplication::clipboard()->setText(text);
}

ClipboardContent QtServices::clipboardContent() {
    ensureApplication();
    ClipboardContent content;
    // The clipboard may have no mime data, and then both texts stay empty. HTML is copied only
    // when the data carries it.
    if (const QMimeData* data = QApplication::clipboard()->mimeData()) {
        content.text = data->text();
        if (data->hasHtml()) {
            content.html = data->html();
        }
    }
    return content;
}

bool QtServices::openExternally(const QString& fileOrUrl) {
    ensureApplication();
    // Text containing "://" is parsed as a URL, and anything else is taken as a local file path
    // and turned into a file URL.
    const QUrl url =
        fileOrUrl.contains(QLatin1String("://")) ? QUrl(fileOrUrl) : QUrl::fromLocalFile(fileOrUrl);
    return QDesktopServices::openUrl(url);
}

}  // namespace ui
