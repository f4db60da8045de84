#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLabel;
class QTimer;
class QWidget;
class TdmFDac;

namespace db {
class Query;
}  // namespace db

namespace forms {

// The one header row of a report dialog (TdmFDac::EnsureHeaderRow), made as the dialog loads.
//
// A project another program holds for longer than a write waits cannot take the row then. The
// person is told why, once; the header's controls take no input meanwhile, as they have no row
// to write to (see ui::FieldLink::holdWithoutRow); a notice beside the buttons below the pages
// says why; and the row is made as soon as the project takes it: every second the header is read
// again without waiting for the project, and the header's own read makes the row as it does
// whenever it finds none (the dialog's follow-ups included). A try is left out while another
// window of the dialog is in front, while the header is being edited or its controls are
// suspended, and while the connection is inside a transaction (an export's read). The same
// happens when a later read finds the header gone and cannot make it again. Once the row is
// there, the notice goes and the tries end.
//
// Ownership: a child of the form; the header query, the module and the button panel are the
// form's and outlive it.
class HeaderRowKeeper : public QObject {
  public:
    HeaderRowKeeper(QWidget* form, QWidget* buttonPanel, std::function<TdmFDac*()> module,
                    std::function<db::Query*()> header);

    // The load's making of the row; false, with the person told, when the project did not take
    // it.
    bool make();

    // The notice, while it is shown (tests).
    QLabel* notice() const { return notice_; }
    // Tries once now, as the timer does.
    void tryAgain();

    // What the person is told when the row could not be made.
    static QString waitingText(const QString& reason);

  private:
    void watch(db::Query* header);
    void waitFor(const QString& reason);
    void made();

    QWidget* form_;
    QWidget* buttonPanel_;
    std::function<TdmFDac*()> module_;
    std::function<db::Query*()> header_;
    QTimer* timer_ = nullptr;
    QLabel* notice_ = nullptr;
    db::Query* watched_ = nullptr;
};

}  // namespace forms
