#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "platform/ui/wait_cursor.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QPlainTextEdit;
class QWidget;

// A modeless window showing the progress of a long operation that runs on the caller's
// thread: one or two bars, details that can be shown or hidden, and a cancel button whose
// request the operation sees at its next step. The window reacts only inside ProgressStep and
// ProgressDone, which pump its events, and while its caller runs the thread's events itself
// (as the upgrade does while a file is flushed or packed elsewhere). While the operation runs,
// only the button asks to cancel: Escape and the close box do nothing.
//
// The caller keeps an opaque handle. Handles are never reused, so a stale handle can never
// reach another window; and a cancel is never lost: when the user closes the window after
// asking to cancel, the next step with its handle still reports the cancel.
class TfmProgress : public QDialog {
    Q_OBJECT
  public:
    TfmProgress(QWidget* owner, bool enhanced, bool banner);

    bool IsEnhanced = false;
    bool InProgress = true;
    bool IsDetail = false;
    bool IsCancel = false;
    int EOffset = 45;
    bool IsBanner = false;
    // Non-empty once the operation can no longer be undone: a press of the button is then
    // answered with this text instead of asking to cancel.
    QString CancelRefusal;

    void ToggleDetails();
    void SetBars(int pos, int max, int totalPos, int totalMax);
    void AddLine(const QString& line);
    int CurrentPercent() const;
    int TotalPercent() const;
    QString DetailsText() const;
    QString ButtonText() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void buttonClicked();

    QLabel* llTotal_;
    QProgressBar* pbTotal_;
    QLabel* llCurrent_;
    QProgressBar* pbCurrent_;
    QLabel* llDetails_;
    QPushButton* bbCancel_;
    QPlainTextEdit* meDetails_;
    QWidget* pnBanner_;
};

// The percentage of a bar: (position - minimum) * 100 / (maximum - minimum), truncated, 0 for an
// empty range; a position outside the range is held at the nearer end.
int BarPercent(int pos, int min, int max);

// Creates and shows the window; 0 when it could not be created (the reason is shown). A window
// that blocks the others (TProgressWatch) is the only one of the application that takes input
// while it is shown; the others still repaint.
std::uintptr_t ProgressCreate(QWidget* owner, int isEnhanced, const QString& caption, int pos,
                              int max, int totalPos, int totalMax, bool isBanner,
                              bool blocksOthers = false);

// Moves the bars and appends the message with its percentages. True when the user has
// cancelled: the handle is then set to 0 and the window closed. A handle of 0 or one that names
// no window gives false.
bool ProgressStep(std::uintptr_t& handle, const QString& caption, const QString& message, int pos,
                  int max, int totalPos, int totalMax);

// Whether the user has asked to cancel, without moving the bars or letting the window react:
// a check cheap enough for every step of a long loop that pumps the window less often. False
// for a handle of 0 or one that names no window.
bool ProgressCancelled(std::uintptr_t handle);

// From now on a press of "&Отмена" is answered with `answer` (a message box owned by the window)
// and asks for no cancel: for the part of an operation that can no longer be undone. Nothing for
// a handle of 0 or one that names no window.
void ProgressRefuseCancel(std::uintptr_t handle, const QString& answer);

// Ends the progress: the caption becomes the message, the bars fill; the window closes unless
// its details are shown (then it waits for "&Закрыть"). The handle is set to 0.
void ProgressDone(std::uintptr_t& handle, const QString& message, bool showDetails);

// The window behind a handle, for tests; nullptr when it is gone.
TfmProgress* ProgressWindow(std::uintptr_t handle);

// A long step of the window's thread watched for the person: a print prepared or printed, an
// export written. The busy cursor shows from its first moment. A step still running after a
// moment (Timing::showAfterMs) shows the progress window: one bar, the count in its caption
// and "&Отмена". The window blocks the application's other windows, so that nothing the
// step reads or writes is changed or closed under it (they repaint, they take no input); the
// window's events run every Timing::pumpMs from then on. Before that moment no event runs at
// all: a step that is quickly done is done as before, and what was typed meanwhile comes after
// it. The window closes when the watch ends.
class TProgressWatch {
  public:
    // count: the caption of the window, with %1 the units done and %2 all of them ("Печать:
    // напечатано листов %1 из %2").
    TProgressWatch(QWidget* owner, QString count);
    ~TProgressWatch();
    TProgressWatch(const TProgressWatch&) = delete;
    TProgressWatch& operator=(const TProgressWatch&) = delete;

    // How far the step has come: cheap enough for every row. False once the person has pressed
    // "&Отмена", from then on.
    bool proceed(int done, int total);
    bool cancelled() const { return cancelled_; }

    struct Timing {
        int showAfterMs = 500;
        int pumpMs = 100;
    };
    // For every watch made from now on; gives the timing before (tests shorten both).
    static Timing setTiming(Timing timing);

  private:
    QPointer<QWidget> owner_;
    QString count_;
    ui::WaitCursor busy_;
    QElapsedTimer sincePump_;
    Timing timing_;
    std::uintptr_t handle_ = 0;
    bool shown_ = false;
    bool cancelled_ = false;
};
