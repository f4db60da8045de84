#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>

class QWidget;

namespace ui::testing {

// Drives the real file dialogs and message boxes of the Qt services while a test waits in
// their modal loops: each file dialog that opens gets the next typed name and is accepted (an
// empty text cancels it); a file dialog seen again (it stayed open after the accept) is
// cancelled; every message box is recorded and closed with its escape button. Installs a timer
// on construction; nothing blocks past the script.
class DialogDriver : public QObject {
  public:
    DialogDriver();
    ~DialogDriver() override;

    // The names typed into the next file dialogs, in order.
    std::deque<QString> typed;

    struct Seen {
        QString folder;  // the folder the dialog showed when it opened, ending with '/'
        QString name;    // the name proposed in its name field
    };
    QList<Seen> dialogs;      // the file dialogs that opened, in order
    QStringList boxCaptions;  // the message boxes that opened, in order
    QStringList boxTexts;

  private:
    void poll();

    QTimer timer_;
    // Dialogs already given their name; a pointer, not an address, so that a later dialog
    // made at the address of a freed one is not taken for it.
    QList<QPointer<QWidget>> handled_;
};

}  // namespace ui::testing
