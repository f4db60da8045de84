#pragma once

#include <QString>

class QDialog;
class QPushButton;
class QWidget;

namespace forms {

// The buttons below a report dialog's pages: the XML and print buttons on the left, "Закрыть"
// on the right, which rejects the dialog. Enter in a text box presses none of them. The panel
// is "pnButtons", the buttons "bbXml", "bbReport" and "bbCancel"; what the XML and print
// buttons do is the dialog's to connect.
struct OutputButtons {
    QWidget* panel = nullptr;
    QPushButton* xml = nullptr;
    QPushButton* report = nullptr;
    QPushButton* cancel = nullptr;
};

// buttonWidth: the least width of the XML and print buttons (0: as wide as their text).
OutputButtons makeOutputButtons(QDialog* dialog, const QString& xmlCaption,
                                const QString& reportCaption, int buttonWidth = 0);

}  // namespace forms
