#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace ui {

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
    virtual QString saveFileName(QWidget* owner, const QString& caption,
                                 const QString& proposedName, const QString& filter) = 0;
    virtual QString openFileName(QWidget* owner, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;

    virtual QString clipboardText() = 0;
    virtual void setClipboardText(const QString& text) = 0;

    // Opens a file with its associated program, or an address in the user's browser.
    // False when nothing could be started.
    virtual bool openExternally(const QString& fileOrUrl) = 0;
};

// The services in use: the Qt implementation unless a test installed another.
Services& services();

// Installs replacement services (tests); nullptr returns to the Qt implementation.
// The caller keeps ownership and must uninstall before destroying them.
void setServices(Services* replacement);

// Shorthands for the three kinds of box, with an OK button only.
void showError(QWidget* owner, const QString& text);
void showWarning(QWidget* owner, const QString& text);
void showInfo(QWidget* owner, const QString& text);

// The captions of the system's message boxes.
inline const QString kCaptionError = QStringLiteral("Ошибка");
inline const QString kCaptionWarning = QStringLiteral("Предупреждение");
inline const QString kCaptionInfo = QStringLiteral("Информация");

}  // namespace ui
