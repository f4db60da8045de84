#include "platform/ui/qt_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "platform/ui/application.h"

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

QString QtServices::saveFileName(QWidget* owner, const QString& caption,
                                 const QString& proposedName, const QString& filter) {
    ensureApplication();
    return QFileDialog::getSaveFileName(owner, caption, proposedName, filter);
}

QString QtServices::openFileName(QWidget* owner, const QString& caption, const QString& folder,
                                 const QString& filter) {
    ensureApplication();
    return QFileDialog::getOpenFileName(owner, caption, folder, filter);
}

QString QtServices::openFileNameWithSuffix(QWidget* owner, const QString& caption,
                                           const QString& folder, const QString& filter,
                                           const QString& defaultSuffix) {
    ensureApplication();
    QFileDialog dialog(owner, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog adds the suffix to a typed name; not every desktop's dialog does.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

QString QtServices::clipboardText() {
    ensureApplication();
    return QApplication::clipboard()->text();
}

void QtServices::setClipboardText(const QString& text) {
    ensureApplication();
    QApplication::clipboard()->setText(text);
}

bool QtServices::openExternally(const QString& fileOrUrl) {
    ensureApplication();
    const QUrl url =
        fileOrUrl.contains(QLatin1String("://")) ? QUrl(fileOrUrl) : QUrl::fromLocalFile(fileOrUrl);
    return QDesktopServices::openUrl(url);
}

}  // namespace ui
