#include "core/forms/header_row.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <exception>
#include <utility>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/report_error.h"
#include "core/log.h"
#include "platform/base/error.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/services.h"

namespace forms {

namespace {

constexpr int kTryEveryMs = 1000;

// A try that does not wait for the project: a dialog whose project another program holds stays
// responsive between the tries. The connection's own wait comes back afterwards.
class NoWait {
  public:
    explicit NoWait(db::Connection& con)
        : con_(con), waitMs_(con.scalar(QStringLiteral("PRAGMA busy_timeout")).toInt()) {
        con_.execute(QStringLiteral("PRAGMA busy_timeout = 0"));
    }
    ~NoWait() {
        try {
            con_.execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(waitMs_));
        } catch (...) {
        }
    }
    NoWait(const NoWait&) = delete;
    NoWait& operator=(const NoWait&) = delete;

  private:
    db::Connection& con_;
    int waitMs_;
};

}  // namespace

HeaderRowKeeper::HeaderRowKeeper(QWidget* form, QWidget* buttonPanel,
                                 std::function<TdmFDac*()> module,
                                 std::function<db::Query*()> header)
    : QObject(form),
      form_(form),
      buttonPanel_(buttonPanel),
      module_(std::move(module)),
      header_(std::move(header)) {
    setObjectName(QStringLiteral("headerRowKeeper"));
    timer_ = new QTimer(this);
    timer_->setInterval(kTryEveryMs);
    connect(timer_, &QTimer::timeout, this, [this] { tryAgain(); });
}

QString HeaderRowKeeper::waitingText(const QString& reason) {
    return QStringLiteral("Общие сведения документа недоступны для ввода: их запись не создана. ") +
           reason +
           QStringLiteral(" Запись будет создана, как только база данных проекта примет ее.");
}

bool HeaderRowKeeper::make() {
    db::Query* q = header_();
    watch(q);
    try {
        TdmFDac::EnsureHeaderRow(q);
        return true;
    } catch (const std::exception& e) {
        const QString reason = base::messageOf(e);
        TdmFDac* dm = module_();
        ReportError(form_, dm != nullptr ? dm->AppPath : QString(), kLogForestry, ui::kCaptionError,
                    QStringLiteral("EnsureHeaderRow"), waitingText(reason));
        waitFor(reason);
        return false;
    }
}

void HeaderRowKeeper::watch(db::Query* header) {
    if (header == watched_ || header == nullptr) {
        return;
    }
    watched_ = header;
    // A header that a later read finds gone and cannot make again (another program deleted it
    // and holds the project) is waited for the same way.
    connect(header, &db::Query::rowsReset, this, [this, header] {
        if (header->isOpen() && header->isEmpty() && !timer_->isActive()) {
            timer_->start();
        }
    });
}

void HeaderRowKeeper::waitFor(const QString& reason) {
    if (notice_ == nullptr && buttonPanel_ != nullptr) {
        if (auto* line = qobject_cast<QHBoxLayout*>(buttonPanel_->layout())) {
            notice_ = new QLabel(buttonPanel_);
            notice_->setObjectName(QStringLiteral("lbHeaderRowWaits"));
            notice_->setWordWrap(true);
            // Beside the print button, before the space that keeps "Закрыть" at the right.
            line->insertWidget(qMin(2, line->count()), notice_, 1);
        }
    }
    if (notice_ != nullptr) {
        notice_->setText(waitingText(reason));
        notice_->show();
    }
    timer_->start();
}

void HeaderRowKeeper::made() {
    timer_->stop();
    if (notice_ != nullptr) {
        notice_->hide();
    }
}

void HeaderRowKeeper::tryAgain() {
    db::Query* q = header_();
    if (q == nullptr || !q->isOpen()) {
        timer_->stop();
        return;
    }
    if (!q->isEmpty()) {
        made();
        return;
    }
    QWidget* front = QApplication::activeModalWidget();
    db::Connection* con = q->connection();
    if (q->isEditing() || q->controlsDisabled() || (front != nullptr && front != form_) ||
        con == nullptr || con->inTransaction()) {
        return;
    }
    try {
        NoWait noWait(*con);
        // The header's own read makes the row where the dialog has it do so, with what the
        // dialog does after a new row; else it is made here.
        q->refresh();
        if (q->isOpen() && q->isEmpty()) {
            TdmFDac::EnsureHeaderRow(q);
        }
    } catch (const std::exception& e) {
        waitFor(base::messageOf(e));
        return;
    }
    if (q->isOpen() && !q->isEmpty()) {
        made();
    }
}

}  // namespace forms
