/*
 * Shows a progress dialog with one or two bars and a details log. Callers drive it through a
 * numeric handle: ProgressCreate, then ProgressStep or ProgressCancelled in the loop, and
 * ProgressDone at the end. Each window is kept in the registry under its handle. A window deletes
 * itself on close, so its entry's pointer goes null and the entry's flag carries a cancel to the
 * next step. TProgressWatch wraps the handle calls for a loop: it shows the window only after a
 * delay, pumps events at intervals and ends the progress when it is destroyed.
 */
#include "core/forms/progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/ui/application.h"
#include "platform/ui/services.h"

namespace {

// The window is a QPointer because WA_DeleteOnClose deletes the dialog. After that the entry can
// still answer ProgressStep and ProgressCancelled from cancelled.
struct Entry {
    QPointer<TfmProgress> window;
    bool cancelled = false;  // kept after the window is gone, until a step reports it
};

// Handles are never reused, because g_nextHandle only grows, so a stale handle finds no entry.
QMap<std::uintptr_t, Entry>& registry() {
    static QMap<std::uintptr_t, Entry> map;
    return map;
}

// Starts at 1 because 0 means "no progress": ProgressCreate returns 0 on failure, and ProgressStep
// and ProgressDone set the caller's handle to 0 when they forget it.
std::uintptr_t g_nextHandle = 1;

const QString kShow = QStringLiteral("Показать детали >>");

// A navy bar whose percentage reads white over the filled part and black over the rest.
class NavyBar : public QProgressBar {
  public:
    using QProgressBar::QProgressBar;

  protected:
    // The bar paints itself. The fill is scaled to the inner width r.width() - 1 in long long. For
    // example, value 50 of 0..100 in a 200-pixel rectangle fills 50 * 199 / 100 = 99 pixels. An
    // empty range fills nothing.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.fillRect(r, Qt::white);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(r);
        const int span = maximum() - minimum();
        const int filled = span > 0 ? static_cast<int>(static_cast<long long>(value() - minimum()) *
                                                       (r.width() - 1) / span)
                                    : 0;
        const QRect done(r.left() + 1, r.top() + 1, filled, r.height() - 1);
        p.fillRect(done, QColor(0, 0, 0x80));
        const QString label = text();
        p.setPen(Qt::black);
        // The label is drawn twice with complementary clips: black right of the fill, then white
        // inside it, so its colour changes exactly where the fill ends.
        p.setClipRect(QRect(done.right() + 1, r.top(), r.width(), r.height()));
        p.drawText(r, Qt::AlignCenter, label);
        p.setPen(Qt::white);
        p.setClipRect(done);
        p.drawText(r, Qt::AlignCenter, label);
    }
};
const QString kHide = QStringLiteral("Скрыть детали <<");

}  // namespace

// Clamps pos into the range whichever bound is larger, and returns 0 for equal bounds rather than
// dividing by zero. Pos 3 in 0..12 gives 25; pos 150 in 0..100 gives 100.
int BarPercent(int pos, int min, int max) {
    if (max == min) {
        return 0;
    }
    const long long p = std::clamp<long long>(pos, std::min(min, max), std::max(min, max));
    return static_cast<int>((p - min) * 100 / (static_cast<long long>(max) - min));
}

// EOffset is the height of the hidden total bar and its label; ToggleDetails subtracts it when the
// dialog is not enhanced.
TfmProgress::TfmProgress(QWidget* owner, bool enhanced, bool banner)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      IsEnhanced(enhanced),
      EOffset(enhanced ? 0 : 45),
      IsBanner(banner) {
    setObjectName(QStringLiteral("TfmProgress"));
    setWindowTitle(QStringLiteral("Процесс"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    llTotal_ = new QLabel(QStringLiteral("Общий статус"), this);
    pbTotal_ = new NavyBar(this);
    pbTotal_->setObjectName(QStringLiteral("pbTotal"));
    llCurrent_ = new QLabel(QStringLiteral("Статус операции"), this);
    pbCurrent_ = new NavyBar(this);
    pbCurrent_->setObjectName(QStringLiteral("pbCurrent"));
    for (QProgressBar* bar : {pbTotal_, pbCurrent_}) {
        bar->setTextVisible(true);
        bar->setFormat(QStringLiteral("%p%"));
        bar->setMinimumHeight(20);
    }
    auto* row = new QHBoxLayout();
    llDetails_ = new QLabel(this);
    llDetails_->setObjectName(QStringLiteral("llDetails"));
    llDetails_->setTextFormat(Qt::RichText);
    llDetails_->setCursor(Qt::PointingHandCursor);
    connect(llDetails_, &QLabel::linkActivated, this, [this] { ToggleDetails(); });
    bbCancel_ = new QPushButton(QStringLiteral("&Отмена"), this);
    bbCancel_->setObjectName(QStringLiteral("bbCancel"));
    connect(bbCancel_, &QPushButton::clicked, this, [this] { buttonClicked(); });
    row->addWidget(llDetails_);
    row->addStretch();
    row->addWidget(bbCancel_);
    meDetails_ = new QPlainTextEdit(this);
    meDetails_->setObjectName(QStringLiteral("meDetails"));
    meDetails_->setReadOnly(true);
    meDetails_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pnBanner_ = new QWidget(this);
    pnBanner_->setObjectName(QStringLiteral("pnBanner"));
    pnBanner_->setFixedHeight(88);
    layout->addWidget(llTotal_);
    layout->addWidget(pbTotal_);
    layout->addWidget(llCurrent_);
    layout->addWidget(pbCurrent_);
    layout->addLayout(row);
    layout->addWidget(meDetails_, 1);
    layout->addWidget(pnBanner_);
    layout->addStretch(0);
    llTotal_->setVisible(enhanced);
    pbTotal_->setVisible(enhanced);
    // No banner page is fetched: nothing of ours reaches the network.
    pnBanner_->setVisible(banner);
    setFixedWidth(416);
    // Setting IsDetail before the toggle makes the dialog start with details hidden, and the
    // toggle also sets the first fixed height.
    IsDetail = true;
    ToggleDetails();
}

void TfmProgress::ToggleDetails() {
    IsDetail = !IsDetail;
    meDetails_->setVisible(IsDetail);
    llDetails_->setText(
        QStringLiteral("<a href=\"#\">%1</a>").arg((IsDetail ? kHide : kShow).toHtmlEscaped()));
    // With details the dialog is 480 high, without them 320. A dialog with no banner loses 112 and
    // a plain one 45, so a plain dialog with no banner and hidden details is 320 - 112 - 45 = 163.
    int h = IsDetail ? 480 : 320;
    if (!IsBanner) {
        h -= 112;
    }
    h -= EOffset;
    setFixedHeight(h);
}

// A negative maximum counts as 0 and positions are clamped into the range. The total bar only
// changes in an enhanced dialog.
void TfmProgress::SetBars(int pos, int max, int totalPos, int totalMax) {
    pbCurrent_->setRange(0, std::max(0, max));
    pbCurrent_->setValue(std::clamp(pos, 0, std::max(0, max)));
    if (IsEnhanced) {
        pbTotal_->setRange(0, std::max(0, totalMax));
        pbTotal_->setValue(std::clamp(totalPos, 0, std::max(0, totalMax)));
    }
}

int TfmProgress::CurrentPercent() const {
    return BarPercent(pbCurrent_->value(), pbCurrent_->minimum(), pbCurrent_->maximum());
}

int TfmProgress::TotalPercent() const {
    return BarPercent(pbTotal_->value(), pbTotal_->minimum(), pbTotal_->maximum());
}

// Scrolls to the end so the newest line stays in view.
void TfmProgress::AddLine(const QString& line) {
    meDetails_->appendPlainText(line);
    meDetails_->verticalScrollBar()->setValue(meDetails_->verticalScrollBar()->maximum());
}

QString TfmProgress::DetailsText() const {
    return meDetails_->toPlainText();
}

QString TfmProgress::ButtonText() const {
    return bbCancel_->text();
}

// While running with a refusal text set and no cancel yet, the button only shows the refusal.
// While running otherwise, it sets IsCancel, which the loop reads through ProgressStep or
// ProgressCancelled. After ProgressDone the button reads "&Закрыть" and closes the dialog.
void TfmProgress::buttonClicked() {
    if (InProgress && !CancelRefusal.isEmpty() && !IsCancel) {
        ui::services().message(this, ui::kCaptionInfo, CancelRefusal, ui::Buttons::Ok);
    } else if (InProgress) {
        IsCancel = true;
    } else {
        close();
    }
}

void TfmProgress::reject() {
    // Escape: while the operation runs only the button asks to cancel, so that a stray key
    // never aborts a long upgrade.
    if (InProgress && !IsCancel) {
        return;
    }
    close();
}

// Once accepted, the entry's flag is set to InProgress. A window closed mid-run therefore leaves a
// cancel for the next ProgressStep. ProgressDone erases the entry first, so a close after it finds
// no entry.
void TfmProgress::closeEvent(QCloseEvent* event) {
    if (InProgress && !IsCancel) {
        // The close box does nothing while the operation runs: only "&Отмена" cancels it.
        event->ignore();
        return;
    }
    IsCancel = true;
    for (auto it = registry().begin(); it != registry().end(); ++it) {
        if (it.value().window == this) {
            it.value().cancelled = InProgress;
        }
    }
    if (parentWidget() != nullptr) {
        parentWidget()->activateWindow();
    }
    event->accept();
}

// The caption becomes the first details line. The entry is registered before events are pumped, so
// a close during that pump is recorded. On an exception the error is shown and 0 is returned.
std::uintptr_t ProgressCreate(QWidget* owner, int isEnhanced, const QString& caption, int pos,
                              int max, int totalPos, int totalMax, bool isBanner,
                              bool blocksOthers) {
    QPointer<TfmProgress> window;
    try {
        ui::ensureApplication();
        window = new TfmProgress(owner, isEnhanced != 0, isBanner);
        if (blocksOthers) {
            window->setWindowModality(Qt::ApplicationModal);
        }
        window->setWindowTitle(caption);
        window->SetBars(pos, max, totalPos, totalMax);
        window->AddLine(caption);
        window->show();
        const std::uintptr_t handle = g_nextHandle++;
        registry().insert(handle, Entry{window, false});
        QApplication::processEvents();
        return handle;
    } catch (const std::exception& e) {
        ui::showError(owner, base::messageOf(e));
        delete window.data();
        return 0;
    }
}

// Null for an unknown handle or for a window already closed.
TfmProgress* ProgressWindow(std::uintptr_t handle) {
    auto it = registry().find(handle);
    return it == registry().end() ? nullptr : it.value().window.data();
}

// Returns true only when it reports a cancel, and then erases the entry and zeroes the handle, so
// later calls return false. The bars are set before the line is written, so its percentages are
// the new ones, for example "Копирование (40%, 75%)".
bool ProgressStep(std::uintptr_t& handle, const QString& caption, const QString& message, int pos,
                  int max, int totalPos, int totalMax) {
    auto it = registry().find(handle);
    if (handle == 0 || it == registry().end()) {
        return false;
    }
    TfmProgress* w = it.value().window.data();
    if (w == nullptr) {
        // The window was closed by the user: report the cancel once, then forget the handle.
        const bool cancelled = it.value().cancelled;
        registry().erase(it);
        handle = 0;
        return cancelled;
    }
    if (!caption.isEmpty()) {
        w->setWindowTitle(caption);
    }
    w->SetBars(pos, max, totalPos, totalMax);
    if (!message.isEmpty()) {
        if (w->IsEnhanced) {
            w->AddLine(base::format(QStringLiteral("%s (%d%%, %d%%)"),
                                    {message, w->TotalPercent(), w->CurrentPercent()}));
        } else {
            w->AddLine(base::format(QStringLiteral("%s (%d%%)"), {message, w->CurrentPercent()}));
        }
    }
    if (w->IsCancel) {
        registry().erase(it);
        handle = 0;
        // IsCancel is already true, so closeEvent accepts this close; the entry is already gone.
        w->close();
        return true;
    }
    // A press during this pump is reported by the next step.
    QApplication::processEvents();
    return false;
}

// Unlike ProgressStep, it only reads the flag and keeps the handle.
bool ProgressCancelled(std::uintptr_t handle) {
    auto it = registry().find(handle);
    if (handle == 0 || it == registry().end()) {
        return false;
    }
    const TfmProgress* w = it.value().window.data();
    return w == nullptr ? it.value().cancelled : w->IsCancel;
}

void ProgressRefuseCancel(std::uintptr_t handle, const QString& answer) {
    if (TfmProgress* w = ProgressWindow(handle); handle != 0 && w != nullptr) {
        w->CancelRefusal = answer;
    }
}

// The entry is erased and the handle zeroed before the window is touched, so a failure below still
// ends the progress. With InProgress false, Escape and the close box close the dialog. The
// children are found by the object names the constructor gave them. With details hidden the dialog
// closes at once; with details showing it stays open to be read.
void ProgressDone(std::uintptr_t& handle, const QString& message, bool showDetails) {
    auto it = registry().find(handle);
    if (handle == 0 || it == registry().end()) {
        return;
    }
    QPointer<TfmProgress> w = it.value().window;
    registry().erase(it);
    handle = 0;
    if (w.isNull()) {
        return;
    }
    try {
        w->setWindowTitle(message);
        w->InProgress = false;
        w->findChild<QPushButton*>(QStringLiteral("bbCancel"))->setText(QStringLiteral("&Закрыть"));
        if (!message.isEmpty()) {
            w->AddLine(message);
        }
        if (showDetails && !w->IsDetail) {
            w->ToggleDetails();
        }
        auto* cur = w->findChild<QProgressBar*>(QStringLiteral("pbCurrent"));
        auto* tot = w->findChild<QProgressBar*>(QStringLiteral("pbTotal"));
        cur->setValue(cur->maximum());
        tot->setValue(tot->maximum());
        if (!w->IsDetail) {
            w->close();
        }
        QApplication::processEvents();
    } catch (...) {
        // Ending the progress must not fail the operation that has just finished.
    }
}

namespace {

// The default timing, copied into each watch when it is built. setTiming returns the previous
// value so the caller can put it back.
TProgressWatch::Timing g_timing;

}  // namespace

TProgressWatch::Timing TProgressWatch::setTiming(Timing timing) {
    const Timing before = g_timing;
    g_timing = timing;
    return before;
}

// The clock runs from construction: no window appears before showAfterMs has passed.
TProgressWatch::TProgressWatch(QWidget* owner, QString count)
    : owner_(owner), count_(std::move(count)), timing_(g_timing) {
    sincePump_.start();
}

// The cursor is restored only if proceed set it. ProgressDone with no message closes the dialog
// unless its details are showing, and does nothing for handle 0.
TProgressWatch::~TProgressWatch() {
    if (shown_) {
        QGuiApplication::restoreOverrideCursor();
    }
    ProgressDone(handle_, QString(), false);
}

// Returns false to stop the loop and stays false once cancelled. The cancel check comes before the
// time check, so a press is seen on the very next call. Before the window shows, the interval is
// showAfterMs, after it pumpMs. Without an application object no window is ever created. count_
// takes done and then total as its two arguments. The first window blocks other windows, has one
// bar and no banner.
bool TProgressWatch::proceed(int done, int total) {
    if (cancelled_) {
        return false;
    }
    if (handle_ != 0 && ProgressCancelled(handle_)) {
        // Seen at once, not at the next pump: the step stops where it is.
        ProgressStep(handle_, QString(), QString(), done, total, 0, 0);
        cancelled_ = true;
        return false;
    }
    if (sincePump_.elapsed() < (shown_ ? timing_.pumpMs : timing_.showAfterMs) ||
        QCoreApplication::instance() == nullptr) {
        return true;
    }
    const QString caption = count_.arg(done).arg(total);
    if (!shown_) {
        shown_ = true;
        // While the window shows, the cursor is the arrow with the busy sign: the window takes
        // a click.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        handle_ = ProgressCreate(owner_.data(), 0, caption, done, total, 0, 0, false, true);
    } else if (handle_ != 0 && ProgressStep(handle_, caption, QString(), done, total, 0, 0)) {
        cancelled_ = true;
        return false;
    }
    sincePump_.restart();
    return true;
}
