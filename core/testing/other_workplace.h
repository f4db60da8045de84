#pragma once

// Two workplaces opening one new project at about the same time: the other one makes the
// document's header row just after this dialog read the header table empty. Another program
// holding a new project while a dialog opens it.

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/testing/write_lock.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"

namespace forestrytest {

// A report dialog whose header query, the first time it reads the table empty, lets the other
// workplace run its insert on a connection of its own. made(): it did.
template <class Form>
class TheOtherMakesTheHeaderFirst : public Form {
  public:
    explicit TheOtherMakesTheHeaderFirst(QString insert) : insert_(std::move(insert)) {}

    void CreateModule(std::uintptr_t host, const QString& appFolder,
                      const QString& databaseFile) override {
        Form::CreateModule(host, appFolder, databaseFile);
        db::Query* header = this->HeaderQuery();
        header->events.afterOpen = [this, databaseFile,
                                    own = header->events.afterOpen](db::Query& q) {
            if (own) {
                own(q);
            }
            if (!made_ && q.isEmpty()) {
                made_ = true;
                db::Connection other;
                other.open(databaseFile);
                other.execute(insert_);
            }
        };
    }

    bool made() const { return made_; }

  private:
    QString insert_;
    bool made_ = false;
};

// A report dialog that opens its project while another program holds the write lock, longer
// than the dialog waits: the lock is taken just before the header query first opens, and the
// dialog's connection gives up waiting for it at once (a test need not wait the seconds a
// person's dialog waits). release(): the other program is done.
template <class Form>
class TheProjectIsHeldAtOpening : public Form {
  public:
    void CreateModule(std::uintptr_t host, const QString& appFolder,
                      const QString& databaseFile) override {
        Form::CreateModule(host, appFolder, databaseFile);
        db::Query* header = this->HeaderQuery();
        header->events.beforeOpen = [this, databaseFile,
                                     own = header->events.beforeOpen](db::Query& q) {
            if (own) {
                own(q);
            }
            if (!held_) {
                held_ = true;
                WriteLock::dontWait(*q.connection());
                lock_ = std::make_unique<WriteLock>(databaseFile);
            }
        };
    }

    void release() { lock_.reset(); }
    db::Query* header() const { return this->HeaderQuery(); }

  private:
    std::unique_ptr<WriteLock> lock_;
    bool held_ = false;
};

// What a person sees typing into a header box of a dialog opened as TheProjectIsHeldAtOpening,
// first while the project is held, then after it is released.
struct TypingAfterABusyOpening {
    bool readOnlyWhileHeld = false;
    QString shownWhileHeld;  // the box's text after "N-" was typed into it
    QString notice;          // the notice below the pages, while it is shown
    bool madeOnceFree = false;
    bool typedOnceFree = false;  // "N-77" typed into the box was taken
    bool noticeGoneOnceFree = false;
};

// What is wrong with what the person saw, each in a line: typing taken while the project was
// held, a notice missing or saying other than the box told, the row not made or the typing
// refused once the project was free, the notice left standing. Empty when all is right.
inline QStringList faultsOf(const TypingAfterABusyOpening& seen, const QString& told) {
    QStringList faults;
    if (!seen.readOnlyWhileHeld || !seen.shownWhileHeld.isEmpty()) {
        faults << QStringLiteral("typing taken while held: \"%1\"").arg(seen.shownWhileHeld);
    }
    if (seen.notice != told) {
        faults << QStringLiteral("notice: \"%1\"").arg(seen.notice);
    }
    if (!seen.madeOnceFree || !seen.typedOnceFree) {
        faults << QStringLiteral("no row, or no typing, once free");
    }
    if (!seen.noticeGoneOnceFree) {
        faults << QStringLiteral("the notice stays once free");
    }
    return faults;
}

template <class Form>
TypingAfterABusyOpening typeAfterABusyOpening(TheProjectIsHeldAtOpening<Form>& form,
                                              QLineEdit* box) {
    TypingAfterABusyOpening seen;
    box->setFocus();
    QTest::keyClicks(box, "N-");
    seen.readOnlyWhileHeld = box->isReadOnly();
    seen.shownWhileHeld = box->text();
    const auto* notice = form.template findChild<QLabel*>(QStringLiteral("lbHeaderRowWaits"));
    if (notice != nullptr && notice->isVisible()) {
        seen.notice = notice->text();
    }
    form.release();
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && form.header()->isEmpty()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    seen.madeOnceFree = !form.header()->isEmpty();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "N-77");
    seen.typedOnceFree = box->text() == QStringLiteral("N-77");
    seen.noticeGoneOnceFree = notice == nullptr || !notice->isVisible();
    return seen;
}

}  // namespace forestrytest
