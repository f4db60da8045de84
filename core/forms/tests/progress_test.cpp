#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "core/forms/progress.h"
#include "platform/ui/testing/fake_services.h"

namespace {

TEST(Progress, HeightsByBarsBannerAndDetails) {
    struct Case {
        int enhanced;
        bool banner;
        int hidden, shown;
    };
    const Case cases[] = {
        {1, false, 208, 368}, {0, false, 163, 323}, {1, true, 320, 480}, {0, true, 275, 435}};
    for (const Case& c : cases) {
        std::uintptr_t h = ProgressCreate(nullptr, c.enhanced, "Обновление", 0, 1, 0, 1, c.banner);
        ASSERT_NE(h, 0u);
        TfmProgress* w = ProgressWindow(h);
        EXPECT_EQ(w->height(), c.hidden);
        w->ToggleDetails();
        EXPECT_EQ(w->height(), c.shown);
        ProgressDone(h, QString(), false);  // details shown: the window stays for reading
        w->close();
    }
}

TEST(Progress, StepLinesAndPercentages) {
    std::uintptr_t h = ProgressCreate(nullptr, 1, "Обновление", 0, 1, 0, 104, false);
    TfmProgress* w = ProgressWindow(h);
    EXPECT_FALSE(ProgressStep(h, QString(), "\r\nТаблица - Documents", 0, 1, 52, 104));
    EXPECT_FALSE(ProgressStep(h, QString(), QString(), 1, 1, 53, 104));  // no line
    EXPECT_EQ(w->DetailsText(), "Обновление\n\nТаблица - Documents (50%, 0%)");
    EXPECT_EQ(w->CurrentPercent(), 100);
    ProgressDone(h, "Готово", true);
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(w->ButtonText(), "&Закрыть");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->TotalPercent(), 100);
    w->close();

    std::uintptr_t one = ProgressCreate(nullptr, 0, "Один", 0, 0, 0, 0, false);
    TfmProgress* single = ProgressWindow(one);
    ProgressStep(one, "Новый заголовок", "шаг", 0, 0, 0, 0);
    EXPECT_EQ(single->DetailsText(), "Один\nшаг (0%)");
    EXPECT_EQ(single->windowTitle(), "Новый заголовок");
    ProgressDone(one, QString(), false);  // details hidden: the window closes
}

TEST(Progress, CancelIsSeenByTheNextStepAndNeverLost) {
    std::uintptr_t h = ProgressCreate(nullptr, 0, "x", 0, 10, 0, 0, false);
    QPushButton* cancel = ProgressWindow(h)->findChild<QPushButton*>("bbCancel");
    cancel->click();
    EXPECT_TRUE(ProgressStep(h, QString(), "шаг", 1, 10, 0, 0));
    EXPECT_EQ(h, 0u);
    EXPECT_FALSE(ProgressStep(h, QString(), "шаг", 2, 10, 0, 0));
    ProgressDone(h, "x", true);  // nothing happens

    // While working, Escape and the close box do nothing: the window stays, the operation goes
    // on, and nothing is cancelled.
    std::uintptr_t k = ProgressCreate(nullptr, 0, "x", 0, 10, 0, 0, false);
    TfmProgress* w = ProgressWindow(k);
    QTest::keyClick(w, Qt::Key_Escape);
    w->close();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(ProgressWindow(k), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->IsCancel);
    EXPECT_FALSE(ProgressStep(k, QString(), QString(), 1, 10, 0, 0));
    EXPECT_NE(k, 0u);

    // A cancel asked for with the button and followed by closing the window is still reported
    // by the next step, although the window is gone by then.
    const std::uintptr_t copy = k;
    w->findChild<QPushButton*>("bbCancel")->click();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ProgressWindow(k), nullptr);
    EXPECT_TRUE(ProgressStep(k, QString(), QString(), 1, 10, 0, 0));
    EXPECT_EQ(k, 0u);
    std::uintptr_t stale = copy;
    EXPECT_FALSE(ProgressStep(stale, QString(), QString(), 1, 10, 0, 0));

    // Once the work has ended, Escape closes the window that was kept for reading.
    std::uintptr_t d = ProgressCreate(nullptr, 0, "z", 0, 1, 0, 0, false);
    QPointer<TfmProgress> done = ProgressWindow(d);
    ProgressDone(d, "z", true);
    ASSERT_TRUE(done && done->isVisible());
    QTest::keyClick(done, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(done.isNull() || !done->isVisible());

    // Handles are never reused.
    std::uintptr_t next = ProgressCreate(nullptr, 0, "y", 0, 1, 0, 0, false);
    EXPECT_NE(next, copy);
    ProgressDone(next, QString(), false);
}

// Once the operation can no longer be undone, the button answers a press with the reason and
// asks for nothing: the steps go on, Escape and the close box still do nothing, and the window
// ends as usual.
TEST(Progress, ACancelRefusedIsAnsweredAndAsksForNothing) {
    ui::testing::FakeServices fake;
    std::uintptr_t h = ProgressCreate(nullptr, 1, "x", 0, 10, 0, 10, false);
    QPointer<TfmProgress> w = ProgressWindow(h);
    ProgressRefuseCancel(h, "Поздно");
    w->findChild<QPushButton*>("bbCancel")->click();
    QTest::keyClick(w, Qt::Key_Escape);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->IsCancel);
    EXPECT_FALSE(ProgressCancelled(h));
    EXPECT_FALSE(ProgressStep(h, QString(), QString(), 5, 10, 5, 10));
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, "Информация");
    EXPECT_EQ(fake.messages[0].text, "Поздно");
    EXPECT_EQ(fake.messages[0].owner, w.data());
    ProgressDone(h, "Готово", false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    ProgressRefuseCancel(h, "Поздно");  // a handle of 0: nothing
}

TEST(Progress, BarPercent) {
    EXPECT_EQ(BarPercent(0, 0, 0), 0);
    EXPECT_EQ(BarPercent(52, 0, 104), 50);
    EXPECT_EQ(BarPercent(1, 0, 3), 33);
    EXPECT_EQ(BarPercent(200, 0, 100), 100);
    EXPECT_EQ(BarPercent(-5, 0, 100), 0);
}

// The progress window a watch over the owner shows, if any.
TfmProgress* shownProgress(const QWidget& owner) {
    for (TfmProgress* p : owner.findChildren<TfmProgress*>()) {
        if (p->isVisible()) {
            return p;
        }
    }
    return nullptr;
}

Qt::CursorShape cursorShape() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c == nullptr ? Qt::ArrowCursor : c->shape();
}

// A step watched: the busy cursor from its start and, for its first moment, no event of the
// application runs; then the progress window with the count in its caption, the only window
// taking input, and the events run at every pump; "&Отмена" stops the step at its next
// report. A step done quickly never shows a window, and nothing is left after either.
TEST(ProgressWatch, ShowsAfterAMomentLetsTheEventsRunAndStopsOnCancel) {
    struct Timing {
        TProgressWatch::Timing saved = TProgressWatch::setTiming({300, 20});
        ~Timing() { TProgressWatch::setTiming(saved); }
    } timing;
    QWidget owner;
    owner.show();
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    {
        TProgressWatch watch(&owner, "Печать: готово листов %1 из %2");
        EXPECT_EQ(cursorShape(), Qt::WaitCursor);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 200) {
            ASSERT_TRUE(watch.proceed(1, 10));
        }
        EXPECT_EQ(ticks, 0);
        EXPECT_EQ(shownProgress(owner), nullptr);
        while (t.elapsed() < 600) {
            ASSERT_TRUE(watch.proceed(3, 10));
            QThread::msleep(1);
        }
        TfmProgress* w = shownProgress(owner);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), "Печать: готово листов 3 из 10");
        EXPECT_EQ(w->CurrentPercent(), 30);
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_GE(ticks, 5);  // some 300 ms at a pump each 20 ms
        EXPECT_EQ(cursorShape(), Qt::BusyCursor);
        QTest::mouseClick(w->findChild<QPushButton*>("bbCancel"), Qt::LeftButton);
        EXPECT_FALSE(watch.proceed(4, 10));
        EXPECT_TRUE(watch.cancelled());
        EXPECT_FALSE(watch.proceed(5, 10));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shownProgress(owner), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Done after the window showed: it closes as the watch ends.
    {
        TProgressWatch watch(&owner, "%1 из %2");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 400) {
            ASSERT_TRUE(watch.proceed(7, 7));
        }
        ASSERT_NE(shownProgress(owner), nullptr);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownProgress(owner), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Done in a moment: no window, no event run.
    ticks = 0;
    {
        TProgressWatch watch(&owner, "%1 из %2");
        EXPECT_TRUE(watch.proceed(1, 1));
    }
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(shownProgress(owner), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
