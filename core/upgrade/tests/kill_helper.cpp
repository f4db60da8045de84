// Runs one upgrade and kills itself with SIGKILL at the moment named on the command line:
//   upgrade_kill_helper APP TEMPLATE_FOLDER DB_FILE POINT [OPTION...]
// POINT is a stage name (TemplateCopied, OldOpened, OldLocked, BackupNamed, TablesCopied,
// NewClosed, BeforeSwap, WalSetAside, Swapped, Packed), "row:N:R" (after row R of table N), "none"
// (run to the end) or "check" (only CheckDbVersion, as the host asks before an upgrade). Without
// being killed it prints the texts of the messages shown, one "message: " line each, then "result
// 1" or "result 0", and exits with 0. Options, for the tests that run two programs on one project:
//   --now=yyMMddhhmmss   the clock of the backup name
//   --mark=STAGE:FILE    creates FILE when STAGE is reached
//   --hold=STAGE:FILE    at STAGE creates FILE.held, then waits until FILE exists
//   --slow=MS            sleeps MS milliseconds after every row copied
//   --busy=MS            how long the connections wait for another program's lock
//   --then=SQL           after a successful upgrade runs SQL on DB_FILE (a connection of its
//                        own) and prints "then ok" or "then failed: reason"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QThread>
#include <cstdio>
#include <optional>

#include "core/dac/dm_fdac.h"
#include "core/upgrade/upgrade.h"
#include "platform/ui/testing/fake_services.h"

namespace {

void touch(const QString& file) {
    QFile f(file);
    f.open(QIODevice::WriteOnly);
}

void runAfter(const QString& dbFile, const QString& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(dbFile).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 60000);
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
            std::printf("then ok\n");
            sqlite3_close(db);
            return;
        }
    }
    std::printf("then failed: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: upgrade_kill_helper APP TEMPLATE_FOLDER DB_FILE POINT [OPTION...]\n");
        return 2;
    }
    QApplication app(argc, argv);
    ui::testing::FakeServices fake;
    const QString point = QString::fromLocal8Bit(argv[4]);
    const QMap<QString, upgrade::Stage> stages = {
        {QStringLiteral("TemplateCopied"), upgrade::Stage::TemplateCopied},
        {QStringLiteral("OldOpened"), upgrade::Stage::OldOpened},
        {QStringLiteral("OldLocked"), upgrade::Stage::OldLocked},
        {QStringLiteral("BackupNamed"), upgrade::Stage::BackupNamed},
        {QStringLiteral("TablesCopied"), upgrade::Stage::TablesCopied},
        {QStringLiteral("NewClosed"), upgrade::Stage::NewClosed},
        {QStringLiteral("BeforeSwap"), upgrade::Stage::BeforeSwap},
        {QStringLiteral("WalSetAside"), upgrade::Stage::WalSetAside},
        {QStringLiteral("Swapped"), upgrade::Stage::Swapped},
        {QStringLiteral("Packed"), upgrade::Stage::Packed},
    };
    const QString dbFile = QString::fromLocal8Bit(argv[3]);
    upgrade::Hooks hooks;
    std::optional<upgrade::Stage> killAt;
    std::optional<std::pair<int, qint64>> killAtRow;
    QMap<upgrade::Stage, QString> marks;
    QMap<upgrade::Stage, QString> holds;
    int slowMs = 0;
    QString then;
    if (point.startsWith(QLatin1String("row:"))) {
        const QStringList parts = point.split(u':');
        killAtRow = std::make_pair(parts.value(1).toInt(), parts.value(2).toLongLong());
    } else if (stages.contains(point)) {
        killAt = stages.value(point);
    } else if (point != QLatin1String("none") && point != QLatin1String("check")) {
        std::fprintf(stderr, "unknown point\n");
        return 2;
    }
    for (int i = 5; i < argc; ++i) {
        const QString option = QString::fromLocal8Bit(argv[i]);
        const QString value = option.section(u'=', 1);
        const QString stageName = value.section(u':', 0, 0);
        const QString stageFile = value.section(u':', 1);
        if (option.startsWith(QLatin1String("--now="))) {
            const QDateTime at =
                QDateTime::fromString(value, QStringLiteral("yyMMddhhmmss")).addYears(100);
            hooks.now = [at] { return at; };
        } else if (option.startsWith(QLatin1String("--mark=")) && stages.contains(stageName)) {
            marks.insert(stages.value(stageName), stageFile);
        } else if (option.startsWith(QLatin1String("--hold=")) && stages.contains(stageName)) {
            holds.insert(stages.value(stageName), stageFile);
        } else if (option.startsWith(QLatin1String("--slow="))) {
            slowMs = value.toInt();
        } else if (option.startsWith(QLatin1String("--busy="))) {
            hooks.busyTimeoutMs = value.toInt();
        } else if (option.startsWith(QLatin1String("--then="))) {
            then = value;
        } else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    hooks.at = [&](upgrade::Stage s) {
        if (marks.contains(s)) {
            touch(marks.value(s));
        }
        if (holds.contains(s)) {
            const QString go = holds.value(s);
            touch(go + QStringLiteral(".held"));
            while (!QFile::exists(go)) {
                QThread::msleep(10);
            }
        }
        if (killAt && *killAt == s) {
            ::raise(SIGKILL);
        }
    };
    hooks.afterRow = [&](int n, qint64 r) {
        if (killAtRow && killAtRow->first == n && killAtRow->second == r) {
            ::raise(SIGKILL);
        }
        if (slowMs > 0) {
            QThread::msleep(static_cast<unsigned long>(slowMs));
        }
    };
    const bool ok = point == QLatin1String("check")
                        ? upgrade::CheckDbVersion(0, 16, QString::fromLocal8Bit(argv[1]),
                                                  QString::fromLocal8Bit(argv[2]), dbFile)
                        : upgrade::UpdateDatabase(0, 16, QString::fromLocal8Bit(argv[1]),
                                                  QString::fromLocal8Bit(argv[2]), dbFile, &hooks);
    for (const auto& m : fake.messages) {
        std::printf("message: %s\n", m.text.simplified().toUtf8().constData());
    }
    if (ok && !then.isEmpty()) {
        runAfter(dbFile, then);
    }
    std::printf("result %d\n", ok ? 1 : 0);
    return 0;
}
