#pragma once

// What a person sees of a long step on the window's thread (a print prepared or printed, an
// export written), watched from that thread itself: a timer that ticks every few milliseconds
// whenever the thread lets its events run notes the longest pause between two ticks, the
// captions of the progress window and the cursor it saw, and presses "&Отмена" in the progress
// window once its bar has reached a share of its way, as a person would (a mouse click).

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "core/forms/progress.h"

namespace forestrytest {

class LongStep {
  public:
    // When "&Отмена" is to be pressed: asked at every tick while the progress window shows,
    // with the window and the captions seen so far (the window's own last).
    using CancelWhen = std::function<bool(const TfmProgress&, const QStringList& captions)>;

    // cancelAtPercent: the share of the progress window's bar at which "&Отмена" is pressed;
    // -1 for never.
    explicit LongStep(int cancelAtPercent = -1)
        : LongStep(cancelAtPercent < 0
                       ? CancelWhen()
                       : [cancelAtPercent](const TfmProgress& w, const QStringList&) {
                             return w.CurrentPercent() >= cancelAtPercent;
                         }) {}
    // intervalMs: how often the timer ticks (0: whenever the thread lets its events run).
    explicit LongStep(CancelWhen cancelWhen, int intervalMs = 5)
        : cancelWhen_(std::move(cancelWhen)) {
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        since_.start();
        timer_.start();
    }

    // The progress window shown now, if any.
    static TfmProgress* progressWindow() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<TfmProgress*>(w); p != nullptr && p->isVisible()) {
                return p;
            }
        }
        return nullptr;
    }

    // Ends the watch: the pauses after it are not counted.
    void stop() {
        if (timer_.isActive()) {
            tick();
            timer_.stop();
        }
    }

    qint64 longestPauseMs() const { return longest_; }
    const QStringList& captions() const { return captions_; }
    bool sawBusyCursor() const { return busy_; }
    bool pressedCancel() const { return pressed_; }

  private:
    void tick() {
        longest_ = std::max(longest_, since_.restart());
        if (const QCursor* c = QGuiApplication::overrideCursor();
            c != nullptr && (c->shape() == Qt::WaitCursor || c->shape() == Qt::BusyCursor)) {
            busy_ = true;
        }
        TfmProgress* w = progressWindow();
        if (w == nullptr) {
            return;
        }
        if (captions_.isEmpty() || captions_.last() != w->windowTitle()) {
            captions_.append(w->windowTitle());
        }
        if (cancelWhen_ && !pressed_ && cancelWhen_(*w, captions_)) {
            pressed_ = true;
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("bbCancel")),
                              Qt::LeftButton);
        }
    }

    CancelWhen cancelWhen_;
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
    QStringList captions_;
    bool busy_ = false;
    bool pressed_ = false;
};

}  // namespace forestrytest
