#include "core/upgrade/upgrade.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <thread>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/report_error.h"
#include "core/forms/progress.h"
#include "core/upgrade/copy_list.h"
#include "core/upgrade/db_version.h"
#include "core/upgrade/file_ops.h"
#include "core/upgrade/table_copy.h"
#include "core/upgrade/zip_backup.h"
#include "platform/base/datetime.h"
#include "platform/base/error.h"
#include "platform/base/error_text.h"
#include "platform/db/connection.h"
#include "platform/ui/application.h"
#include "platform/ui/services.h"

namespace upgrade {

namespace {

const QString kTemplateName = QStringLiteral("forestry_template.db");
const QString kUpdatePlace = QStringLiteral("UpdateDatabase");
const QString kTemplateCopyFailed = QStringLiteral("Ошибка копирования шаблона проекта в: ");
const QString kRenameFailed = QStringLiteral("Не удалось переименовать файл проекта: ");
const QString kReplacedMeanwhile = QStringLiteral("Файл проекта был заменен во время обновления.");
const QString kNotUpdated = QStringLiteral("Файл проекта не обновлен: ");
const QString kNotCreated = QStringLiteral("Файл проекта не создан: ");
// How often an upgrade starts again when the project it has locked turns out to have been
// replaced meanwhile (by another upgrade, which leaves it up to date).
constexpr int kMaxRestarts = 10;

// The window is repainted at most this often while rows are copied; the cancel request is
// still looked at before every row.
constexpr qint64 kPumpMs = 50;

// Runs `work` on a thread of its own while this thread keeps running its events, so that the
// progress window repaints and takes the user's presses while a file is flushed or packed, which
// takes minutes on a slow stick. The work touches no window and no connection of this thread.
// Its exception is thrown here.
void keepingEventsRunning(const std::function<void()>& work) {
    if (QCoreApplication::instance() == nullptr) {
        work();
        return;
    }
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Queued: delivered once the loop runs, however soon the work ends.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Why the template could not be copied beside the project `project`: the template that could
// not be read, or the project's folder that could not be written (notDone says what became of
// the project then), each named with the cause.
QString templateCopyFailure(const std::exception& e, const QString& templateFile,
                            const QString& project, const QString& notDone) {
    const auto* failed = dynamic_cast<const files::FileError*>(&e);
    if (failed != nullptr && failed->side() == files::FileError::Side::Reading &&
        failed->path() == templateFile) {
        return kTemplateCopyFailed + project + QStringLiteral("\n\n") +
               QStringLiteral("Не удается прочитать шаблон проекта \"%1\": %2.")
                   .arg(templateFile, base::errorText(failed->error()));
    }
    if (failed != nullptr && failed->side() == files::FileError::Side::Writing) {
        return notDone + project + QStringLiteral("\n\n") + failed->message();
    }
    return kTemplateCopyFailed + project + QStringLiteral("\n\n") + base::messageOf(e);
}

// A failure that ends the upgrade. shown: the connection module has shown it already.
struct Failure {
    QString message;
    bool shown = false;
};

// The lock bytes of SQLite's file format: a writer holds the RESERVED byte of the database file
// from its first change until its transaction ends; every connection to a database in WAL mode
// holds locks in this range of the WAL index ("-shm") while it is open.
constexpr off_t kReservedByte = 0x40000001;
constexpr off_t kWalIndexLocks = 120;
constexpr off_t kWalIndexLockCount = 9;

// True when SQLite would play the rollback journal back into a database of that name: it begins
// with the journal header's magic number. The journal of a transaction that has ended in
// journal_mode TRUNCATE or PERSIST is empty or begins with zeros, and SQLite passes it by; one
// whose header is not a journal header is discarded unread. A journal that cannot be read is
// taken for the worst.
bool journalWouldPlayBack(const QString& path) {
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return true;
    }
    return f.read(magic.size()) == magic;
}

// The permission bits a new file gets from the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

class Upgrader {
  public:
    // project: the database file as the host names it (for the messages); dbFile: the file
    // that name finally stands for, which is upgraded.
    Upgrader(std::uintptr_t host, int kind, const QString& app, const QString& templateFile,
             const QString& project, const QString& dbFile, const Hooks* hooks)
        : host_(host),
          kind_(kind),
          app_(app),
          template_(templateFile),
          project_(project),
          dbFile_(dbFile),
          hooks_(hooks) {}

    bool run();

  private:
    bool work();
    void checkOwnerKept(const files::Access& was, const files::Access& would) const;
    bool replaceEmpty();
    bool openOld();
    void prepareOld();
    bool lockedIsProject();
    void closeOld();
    void copyOldAsRead();
    QByteArray oldWalState() const;
    void refuseWalInUse();
    void setWalAside();
    void putWalBack() noexcept;
    void dropWalSetAside() noexcept;
    void checkSideFiles();
    QString templateVersion() const;
    bool copyTable(int n, const CopyTable& table);
    void setTriggers(const QString& state);
    void closeNew();
    bool swap();
    void finish() noexcept;
    void restore() noexcept;
    void pack() noexcept;

    void reached(Stage stage) {
        if (hooks_ != nullptr && hooks_->at) {
            hooks_->at(stage);
        }
    }
    // The slow file work before `next`, done while the progress window answers.
    void inBackground(Stage next, const std::function<void()>& work) {
        keepingEventsRunning([&] {
            if (hooks_ != nullptr && hooks_->inBackground) {
                hooks_->inBackground(next);
            }
            work();
        });
    }
    bool cancelAsked();
    void log(const QString& text) { WriteLog(app_, kind_, text); }
    QDateTime now() const {
        return hooks_ != nullptr && hooks_->now ? hooks_->now() : QDateTime::currentDateTime();
    }
    void tune(TdmFDac& dm) const {
        if (hooks_ != nullptr && hooks_->busyTimeoutMs >= 0) {
            sqlite3_busy_timeout(dm.con->handle(), hooks_->busyTimeoutMs);
        }
    }

    const std::uintptr_t host_;
    const int kind_;
    const QString app_;
    const QString template_;
    const QString project_;
    const QString dbFile_;
    const Hooks* hooks_;

    QString newFile_;  // the database being built, ours until it becomes the project
    QString backup_;   // the backup name of the old file
    bool backupMade_ = false;
    bool backupIsLink_ = false;
    bool started_ = false;      // the final steps are due
    bool swapped_ = false;      // the new database is the project
    bool upToDate_ = false;     // another upgrade has done the work meanwhile
    bool oldInWal_ = false;     // the old database is in WAL mode
    bool oldReadOnly_ = false;  // the old database can only be read (its file is read-only)
    // Of a read-only old database in WAL mode: oldWalState() when it was read.
    QByteArray oldWalState_;
    // Of a read-only old database in WAL mode, while the new one takes its place: the name its
    // WAL is kept under meanwhile, less "-wal", which is a second name of the old file.
    QString walAside_;
    // The old file, open from the old connection's start until after its end: the backup is
    // copied through it where the file system has no hard links, and it tells which file the
    // connection holds. Declared before oldDm_, so that it is closed after it.
    files::OpenFile oldFile_;
    std::unique_ptr<TdmFDac> oldDm_;
    std::unique_ptr<TdmFDac> newDm_;
    std::unique_ptr<LookupCache> lookups_;
    QString oldVersion_;
    // Why the old file, kept as the backup, could not be packed once the upgrade succeeded.
    QString packFailure_;
    std::uintptr_t progress_ = 0;
    bool stoppedByCancel_ = false;  // the Cancel stopped a statement under way
    // Held from the new file's creation to the end of the final steps: tells a start on the
    // same project in another process that this upgrade is alive (see clearKilledRun).
    files::Claim claim_;
};

bool Upgrader::run() {
    std::optional<Failure> failure;
    bool completed = false;
    try {
        completed = work();
    } catch (const Failure& f) {
        failure = f;
    } catch (const std::exception& e) {
        failure = Failure{base::messageOf(e), false};
    } catch (...) {
        failure = Failure{QStringLiteral("Неизвестная ошибка"), false};
    }
    // The only place the final steps run.
    finish();
    if (failure && stoppedByCancel_) {
        failure.reset();  // the statement the Cancel stopped
        completed = false;
    }
    if (failure) {
        if (failure->shown) {
            log(kUpdatePlace + QStringLiteral(": ") + failure->message);
        } else {
            ReportError(host_, app_, kind_, ui::kCaptionError, kUpdatePlace, failure->message);
        }
        return false;
    }
    if (!packFailure_.isEmpty()) {
        ui::services().message(ui::hostWidget(host_), ui::kCaptionWarning, packFailure_,
                               ui::Buttons::Ok);
    }
    if (!completed) {
        log(kUpdatePlace + QStringLiteral(": ") + CancelledText());
        ui::services().message(ui::hostWidget(host_), ui::kCaptionWarning, CancelledText(),
                               ui::Buttons::Ok);
        return false;
    }
    return swapped_ || upToDate_;
}

bool Upgrader::work() {
    // The new database starts as a copy of the template beside the project, under a name of
    // its own, so that the project stays untouched until the copy is complete.
    try {
        newFile_ = files::copyToNewFile(template_, files::workPrefix(dbFile_), &claim_);
    } catch (const std::exception& e) {
        throw Failure{templateCopyFailure(e, template_, project_, kNotUpdated)};
    }
    reached(Stage::TemplateCopied);
    // Refused before any work when the new file could not be to those who use the project what
    // the project is; looked at again once the new file has taken the project's access. A
    // project that cannot be read is reported as such where it is opened.
    std::optional<files::Access> was;
    try {
        was = files::accessOf(dbFile_);
    } catch (const std::exception&) {
    }
    if (was) {
        files::OpenFile fresh;
        fresh.open(newFile_);
        checkOwnerKept(*was, files::accessTakeable(fresh.fd(), *was));
    }
    if (replaceEmpty()) {
        return true;
    }
    started_ = true;

    if (!openOld()) {
        return true;
    }
    reached(Stage::OldLocked);

    // A name taken already (the backup of an upgrade cut short within the same second, which is
    // data and stays) gives way to the next second's.
    const QDateTime at = now();
    for (int later = 0; later < 60; ++later) {
        backup_ =
            dbFile_ + base::formatDateTime(at.addSecs(later), QStringLiteral(".yymmdd_hhnnss"));
        if (!files::exists(backup_)) {
            break;
        }
    }
    try {
        if (oldInWal_ && oldReadOnly_) {
            copyOldAsRead();
        } else {
            backupIsLink_ = files::addName(oldFile_, dbFile_, backup_, files::workPrefix(dbFile_));
            backupMade_ = true;
        }
    } catch (const std::exception& e) {
        throw Failure{kRenameFailed + project_ + QStringLiteral("\n\n") + base::messageOf(e)};
    }
    reached(Stage::BackupNamed);

    newDm_ = std::make_unique<TdmFDac>(nullptr, host_, app_);
    newDm_->dbFile = newFile_;
    if (!newDm_->Connect()) {
        throw Failure{QStringLiteral("Не удалось подключиться к базе данных: ") + newFile_, true};
    }
    tune(*newDm_);
    // The new file is thrown away on any failure, so its writes need no journal on disk and no
    // flush per table; it is flushed once, when complete.
    newDm_->con->execute(QStringLiteral("PRAGMA journal_mode = MEMORY"));
    newDm_->con->execute(QStringLiteral("PRAGMA synchronous = OFF"));
    lookups_ = std::make_unique<LookupCache>(*newDm_);

    progress_ = ProgressCreate(ui::hostWidget(host_), 1, QStringLiteral("Обновление данных"), 0, 1,
                               0, kTotalSteps, false);
    // A statement of the old project's that never ends (a view of another program's over a
    // table) is stopped by the window's Cancel too, not only between rows.
    for (TdmFDac* dm : {oldDm_.get(), newDm_.get()}) {
        dm->con->setStopCheck([this] {
            if (QCoreApplication::instance() != nullptr) {
                QCoreApplication::processEvents();
            }
            stoppedByCancel_ = stoppedByCancel_ || ProgressCancelled(progress_);
            return stoppedByCancel_;
        });
    }
    log(QStringLiteral("Обновление данных начало..."));
    setTriggers(QStringLiteral("off"));
    const auto& list = copyList();
    for (int n = 0; n < static_cast<int>(list.size()); ++n) {
        if (!copyTable(n, list[static_cast<size_t>(n)])) {
            return false;
        }
    }
    setTriggers(QStringLiteral("on"));
    reached(Stage::TablesCopied);
    closeNew();
    // Only the full file takes the project's owner, group and permissions: a read-only project
    // would otherwise make its successor read-only before it could be filled. Those the project
    // is shared with through its group keep their access; nobody else gains any.
    const files::Access projectAccess = files::accessOf(oldFile_.fd());
    files::takeAccess(newFile_, projectAccess);
    checkOwnerKept(projectAccess, files::accessOf(newFile_));
    reached(Stage::NewClosed);
    return swap();
}

// Lets the progress window take what the user did meanwhile and tells whether a cancel was asked
// for (the window is then closed). Until the new database has the project's name a cancel still
// leaves the project as it was.
bool Upgrader::cancelAsked() {
    if (ProgressStep(progress_, QString(), QString(), 1, 1, kTotalSteps, kTotalSteps)) {
        return true;
    }
    // A press taken by that step's own pump.
    return ProgressCancelled(progress_) &&
           ProgressStep(progress_, QString(), QString(), 1, 1, kTotalSteps, kTotalSteps);
}

// The new file is made by this process and is its user's: where the project is another user's,
// and the new file could not be given that user's ownership nor keep the project shared with
// them as before through its group, the project is left to its owner, who can upgrade it.
void Upgrader::checkOwnerKept(const files::Access& was, const files::Access& would) const {
    if (files::keepsEveryonesAccess(was, would)) {
        return;
    }
    QString owner = QString::number(was.owner);
    if (const struct passwd* entry = ::getpwuid(was.owner); entry != nullptr) {
        owner = QString::fromLocal8Bit(entry->pw_name);
    }
    throw Failure{kNotUpdated + project_ + QStringLiteral("\n\n") +
                  QStringLiteral("Файл проекта принадлежит другому пользователю (%1). После "
                                 "обновления файл стал бы вашим, и у владельца не осталось бы "
                                 "прежних прав на проект. Проект оставлен без изменений; "
                                 "обновить его может владелец файла (%1).")
                      .arg(owner)};
}

// Opens the project's database and locks it against writers. Another upgrade may have replaced
// the project while this one waited for the lock: then what is locked is only that upgrade's
// backup, and the work starts again on the current project, which is up to date as a rule.
// False when it is: nothing is left to do.
bool Upgrader::openOld() {
    for (int attempt = 0;; ++attempt) {
        oldDm_ = std::make_unique<TdmFDac>(nullptr, host_, app_);
        oldDm_->dbFile = dbFile_;
        if (!oldDm_->Connect()) {
            throw Failure{QStringLiteral("Не удалось подключиться к базе данных: ") + dbFile_,
                          true};
        }
        tune(*oldDm_);
        oldFile_.open(dbFile_);
        reached(Stage::OldOpened);
        prepareOld();
        if (lockedIsProject()) {
            // What CheckDbVersion read may be old news: another workplace (or a newer version
            // of the system) may have upgraded the project since. A project that is not older
            // than the template is left as it is.
            const QString current = templateVersion();
            if (!VersionGreater(current, oldVersion_)) {
                const QString version = oldVersion_;
                closeOld();
                log(kUpdatePlace +
                    QStringLiteral(": версия файла проекта %1 не старше версии шаблона %2 (файл "
                                   "уже обновлен), обновление не требуется: ")
                        .arg(version, current) +
                    project_);
                upToDate_ = true;
                return false;
            }
            return true;
        }
        closeOld();
        if (attempt >= kMaxRestarts) {
            throw Failure{kRenameFailed + project_ + QStringLiteral("\n\n") + kReplacedMeanwhile};
        }
        log(kUpdatePlace +
            QStringLiteral(": файл проекта заменен другой программой, пока "
                           "обновление ждало доступа к нему; обновление начато "
                           "заново: ") +
            project_);
    }
}

// True when the file the old connection holds, locked, is still the one under the project's
// name (same device and inode), as the connection and the descriptor opened beside it both say.
bool Upgrader::lockedIsProject() {
    int moved = 0;
    if (sqlite3_file_control(oldDm_->con->handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) !=
        SQLITE_OK) {
        moved = 0;  // the descriptor alone decides
    }
    return moved == 0 && files::sameFile(oldFile_, dbFile_);
}

void Upgrader::closeOld() {
    if (oldDm_) {
        oldDm_->con->close();
        oldDm_.reset();
    }
    // Only once no connection of this process holds the file.
    oldFile_.close();
}

QString Upgrader::templateVersion() const {
    db::Connection con;
    con.open(template_, db::ConnectionOptions{5000, true});
    const QString version = ReadVersion(con);
    con.close();
    return version;
}

void Upgrader::prepareOld() {
    db::Connection& con = *oldDm_->con;
    // Rows still in a WAL belong to the old database: folded into its file first, so that the
    // file alone (the backup) holds all of them.
    oldInWal_ = con.scalar(QStringLiteral("PRAGMA journal_mode"))
                    .toString()
                    .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    // A read-only file cannot take its WAL in: the connection reads the two together, and the
    // backup is made from what it reads (copyOldAsRead).
    oldReadOnly_ = sqlite3_db_readonly(con.handle(), "main") == 1;
    if (oldInWal_ && !oldReadOnly_) {
        const db::ExecResult r = con.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        if (!r.rows.empty() && r.rows[0].value(0).toInt() != 0) {
            throw base::Error(QStringLiteral(
                "Журнал базы данных не удалось перенести в файл проекта: база данных занята "
                "другим подключением."));
        }
    }
    // Writers are kept out until the new database has taken the project's place, so that no
    // row written meanwhile could stay behind in the old file.
    if (oldReadOnly_) {
        con.execute(QStringLiteral("BEGIN"));
    } else {
        con.execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
    // Reading the version also proves the file is a readable database.
    oldVersion_ = ReadVersion(con);
    if (oldInWal_ && oldReadOnly_) {
        // Readers do not keep writers out in WAL mode: whoever may write the file could still
        // commit rows into its WAL while it is copied (see swap).
        oldWalState_ = oldWalState();
    }
}

bool Upgrader::copyTable(int n, const CopyTable& table) {
    const QString name = QLatin1String(table.name);
    if (hooks_ != nullptr && hooks_->beforeTable) {
        hooks_->beforeTable(n, name, *newDm_);
    }
    if (ProgressStep(progress_, QString(), QStringLiteral("\r\nТаблица - ") + name, 0, 1, n,
                     kTotalSteps)) {
        return false;
    }
    log(QStringLiteral("Обновление данных в ") + name);
    bool oldIsView = false;
    const QString oldName = ReadableName(*oldDm_->con, name, &oldIsView);
    if (oldName.isEmpty()) {
        return true;
    }
    if (oldIsView) {
        log(QStringLiteral("Таблица %1 старой базы данных - представление: копируются строки, "
                           "которые оно показывает")
                .arg(name));
    }
    const QString newName = TableName(*newDm_->con, name);
    if (newName.isEmpty()) {
        throw base::Error(QStringLiteral("В шаблоне нет таблицы ") + name);
    }
    db::Transaction& tr = *newDm_->trWrite;
    tr.start();
    try {
        if (name == QLatin1String("Pol_DocumentStructure") &&
            VersionGreater(QStringLiteral("0.49"), oldVersion_)) {
            // Older databases kept the section tree in another form: it is built anew from the
            // template's tree (the old rows stay in the backup).
            newDm_->ExecSQL(
                QStringLiteral("Insert Into Pol_DocumentStructure (ID, ID_Table) Select "
                               "ID, (Id_Row || ID_Table) From d_DocumentStruct Order By "
                               "ID"),
                {}, {}, false);
        } else {
            TableCopy copy(*oldDm_->con, *newDm_, oldName, newName, table.fixUp, *lookups_);
            const qint64 count = copy.rowCount();
            const int max = static_cast<int>(std::min<qint64>(count - 1, INT_MAX));
            QElapsedTimer pump;
            pump.start();
            for (qint64 i = 0;; ++i) {
                if (ProgressCancelled(progress_) || pump.elapsed() >= kPumpMs) {
                    pump.restart();
                    if (ProgressStep(progress_, QString(), QString(),
                                     static_cast<int>(std::min<qint64>(i, INT_MAX)), max, n + 1,
                                     kTotalSteps)) {
                        tr.rollback();
                        return false;
                    }
                }
                if (!copy.copyNext()) {
                    break;
                }
                if (hooks_ != nullptr && hooks_->afterRow) {
                    hooks_->afterRow(n, i);
                }
            }
            if (copy.copied() != count) {
                throw base::Error(QStringLiteral("Таблица %1: скопировано %2 строк из %3")
                                      .arg(name)
                                      .arg(copy.copied())
                                      .arg(count));
            }
            copy.carrySequence();
            if (name == QLatin1String("ForestData")) {
                newDm_->ExecSQL(
                    QStringLiteral("Update ForestData Set Object_Name=(Select Content From "
                                   "d_Objects d Where d.ID=ForestData.Object_ID) Where Object_ID "
                                   "not Null and Object_Name is Null"),
                    {}, {}, false);
            }
        }
        tr.commit();
    } catch (...) {
        if (tr.isActive()) {
            try {
                tr.rollback();
            } catch (...) {
            }
        }
        if (oldIsView) {
            // The rows of another program's table that the view shows: the user learns where
            // they could not be read from; nothing is replaced.
            try {
                throw;
            } catch (const std::exception& e) {
                throw base::Error(QStringLiteral("Строки таблицы %1 старой базы данных показывает "
                                                 "представление (view), и скопировать их не "
                                                 "удалось: %2")
                                      .arg(name, base::messageOf(e)));
            }
        }
        throw;
    }
    return true;
}

// Refuses to give the project's name to a new database while a journal or WAL under that name
// would be read into it: a WAL (the old database is still open elsewhere in WAL mode, since
// SQLite removes it with the last connection), a journal SQLite would play back, or a journal
// of a writer still at work on the old database. The journal another program's TRUNCATE or
// PERSIST mode leaves when its transaction has ended is no obstacle: SQLite passes it by.
void Upgrader::checkSideFiles() {
    const QString wal = dbFile_ + QStringLiteral("-wal");
    const QString journal = dbFile_ + QStringLiteral("-journal");
    QString side;
    // The WAL of a read-only old database goes aside only as the new one takes the name.
    const bool walGoesAside = oldInWal_ && oldReadOnly_ && files::isPlainFile(wal);
    if (files::exists(wal) && !walGoesAside) {
        side = wal;
    } else if (files::exists(journal) &&
               (journalWouldPlayBack(journal) ||
                (oldFile_.isOpen() && files::lockedByOthers(oldFile_.fd(), kReservedByte, 1)))) {
        side = journal;
    }
    if (!side.isEmpty()) {
        throw base::Error(kRenameFailed + project_ + QStringLiteral("\n\n") +
                          QStringLiteral("Рядом с файлом проекта остался журнал %1: база "
                                         "данных открыта другой программой.")
                              .arg(side));
    }
}

// A project file of no bytes (a copy cut short, the placeholder of a synchronising program) is
// a database without tables: nothing in it to carry over or to keep. The template takes its
// place, with its owner, group and permissions. A journal or WAL beside it holds nothing of a
// database either (SQLite itself removes them with a database of no pages): removed unless
// another program holds a lock on the file. False when the project is not empty.
bool Upgrader::replaceEmpty() {
    if (!files::isPlainFile(dbFile_) || QFileInfo(dbFile_).size() != 0) {
        return false;
    }
    oldFile_.open(dbFile_);
    auto stillEmpty = [this] {
        return files::sizeOf(oldFile_.fd()) == 0 && files::sameFile(oldFile_, dbFile_);
    };
    if (!stillEmpty()) {
        oldFile_.close();
        return false;
    }
    if (files::lockedByOthers(oldFile_.fd(), 0, 0)) {
        throw Failure{kRenameFailed + project_ + QStringLiteral("\n\n") +
                      QStringLiteral("База данных занята или заблокирована другой программой.")};
    }
    for (const char* suffix : {"-journal", "-wal"}) {
        const QString side = dbFile_ + QLatin1String(suffix);
        if (files::isPlainFile(side)) {
            files::removeFile(side);
            log(QStringLiteral("Удален журнал пустого файла проекта: ") + side);
        }
    }
    const files::Access was = files::accessOf(oldFile_.fd());
    files::takeAccess(newFile_, was);
    checkOwnerKept(was, files::accessOf(newFile_));
    if (!stillEmpty()) {
        throw Failure{kRenameFailed + project_ + QStringLiteral("\n\n") + kReplacedMeanwhile};
    }
    files::replace(newFile_, dbFile_);
    newFile_.clear();
    swapped_ = true;
    oldFile_.close();
    log(kUpdatePlace +
        QStringLiteral(": файл проекта пуст (0 байт), на его место записан "
                       "шаблон: ") +
        project_);
    return true;
}

// The backup of a read-only project in WAL mode: the old database as its connection reads it,
// file and WAL together, copied page by page into a new file (under a name of the upgrade's own
// form, which takes the backup name only once complete). Made in the read transaction that the
// tables are copied in, so the two agree.
void Upgrader::copyOldAsRead() {
    const QString work = files::workName(dbFile_);
    files::createPrivate(work);
    // The copy has a name of the upgrade's own, which means nothing to the user: a failure names
    // the folder it is written in, or the project that could not be read.
    const auto failed = [&](int rc, sqlite3* db) {
        const QString detail =
            QStringLiteral("SQLite (%1): %2")
                .arg(rc)
                .arg(QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        switch (rc & 0xFF) {
            case SQLITE_CORRUPT:
            case SQLITE_NOTADB:
                return base::Error(
                    QStringLiteral("Файл \"%1\" не является базой данных или поврежден.")
                        .arg(project_),
                    detail);
            case SQLITE_FULL:
                return base::Error(files::FileError(ENOSPC, files::FileError::Side::Writing,
                                                    QFileInfo(work).absolutePath())
                                       .message(),
                                   detail);
            case SQLITE_NOMEM:
                return base::Error(QStringLiteral("Недостаточно памяти."), detail);
            default:
                return base::Error(files::FileError(EIO, files::FileError::Side::Writing,
                                                    QFileInfo(work).absolutePath())
                                       .message(),
                                   detail);
        }
    };
    try {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(work).constData(), &raw,
                                       SQLITE_OPEN_READWRITE, nullptr);
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> dest(raw, sqlite3_close);
        if (rc != SQLITE_OK) {
            throw failed(rc, raw);
        }
        sqlite3_backup* copy =
            sqlite3_backup_init(dest.get(), "main", oldDm_->con->handle(), "main");
        if (copy == nullptr) {
            throw failed(sqlite3_extended_errcode(dest.get()), dest.get());
        }
        const int step = sqlite3_backup_step(copy, -1);
        sqlite3_backup_finish(copy);
        if (step != SQLITE_DONE) {
            throw failed(step, nullptr);
        }
        if (const int closed = sqlite3_close(dest.release()); closed != SQLITE_OK) {
            throw failed(closed, nullptr);
        }
        // The copy has the old file's header, which says "WAL": an ordinary database, as the
        // backups of the other projects are (the two bytes of the file format versions).
        QFile header(work);
        if (!header.open(QIODevice::ReadWrite) || !header.seek(18) ||
            header.write("\x01\x01", 2) != 2 || !header.flush()) {
            throw files::FileError(errno != 0 ? errno : EIO, files::FileError::Side::Writing,
                                   QFileInfo(work).absolutePath());
        }
        header.close();
        files::syncFile(work);
        files::takeAccess(work, files::accessOf(oldFile_.fd()));
        files::moveNoReplace(work, backup_);
    } catch (...) {
        try {
            files::removeFile(work);
            files::removeFile(work + QStringLiteral("-journal"));
        } catch (...) {
        }
        throw;
    }
    backupIsLink_ = false;
    backupMade_ = true;
}

// What another program's commit to a read-only old database in WAL mode changes: its WAL (the
// file, its length, header and time of change) or, where a checkpoint took the WAL in, the
// database file. Reading changes neither, whatever the reader keeps in the WAL index: an index
// this process may only read (another reader made it, with the read-only file's permissions) is
// built anew in memory for every read transaction, which SQLite's data_version counts as a change.
QByteArray Upgrader::oldWalState() const {
    QByteArray state;
    auto add = [&state](const struct stat& st) {
        for (const qint64 v : {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size),
                               qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)}) {
            state.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
    };
    struct stat st {};
    if (::fstat(oldFile_.fd(), &st) == 0) {
        add(st);
    }
    const QString wal = dbFile_ + QStringLiteral("-wal");
    if (::stat(QFile::encodeName(wal).constData(), &st) == 0) {
        add(st);
        QFile f(wal);
        if (f.open(QIODevice::ReadOnly)) {
            state += f.read(32);
        }
    } else {
        state += "no wal";
    }
    return state;
}

// A read-only project in WAL mode is read through its WAL and the WAL's index beside it, which
// SQLite leaves there once closed, since it may not take the WAL into the read-only file. The WAL
// stays the project's until the new database has the project's name. Refused while another
// program has the old database open (it holds a lock on the index).
void Upgrader::refuseWalInUse() {
    const QString wal = dbFile_ + QStringLiteral("-wal");
    const QString index = dbFile_ + QStringLiteral("-shm");
    if (files::isPlainFile(index) &&
        files::lockedByOthers(index, kWalIndexLocks, kWalIndexLockCount)) {
        throw base::Error(kRenameFailed + project_ + QStringLiteral("\n\n") +
                          QStringLiteral("Рядом с файлом проекта остался журнал %1: база "
                                         "данных открыта другой программой.")
                              .arg(wal));
    }
}

// Under the project's name the old WAL would be read into the new database: it goes aside just
// before the new database takes that name, under a name of the upgrade's own form whose stem is
// a second name of the old file. A start after a kill between the two steps finds the stem still
// the project and gives the WAL back (clearKilledRun); found a file of its own, the stem says the
// new database has the name, and both go.
void Upgrader::setWalAside() {
    const QString wal = dbFile_ + QStringLiteral("-wal");
    if (!files::isPlainFile(wal)) {
        return;
    }
    const QString aside = files::workName(dbFile_);
    // Where the file system has no hard links the stem is missing, and the start after a kill
    // goes by the project's header instead.
    files::addLink(dbFile_, aside);
    walAside_ = aside;
    try {
        files::moveNoReplace(wal, aside + QStringLiteral("-wal"));
    } catch (...) {
        files::removeFile(aside);
        walAside_.clear();
        throw;
    }
}

void Upgrader::putWalBack() noexcept {
    if (walAside_.isEmpty()) {
        return;
    }
    try {
        files::moveNoReplace(walAside_ + QStringLiteral("-wal"), dbFile_ + QStringLiteral("-wal"));
        files::removeFile(walAside_);
        walAside_.clear();
    } catch (const std::exception& e) {
        log(kUpdatePlace + QStringLiteral(": ") + base::messageOf(e));
    }
}

// Once the new database has the project's name, the old WAL and its index hold nothing that is
// not in it and in the backup.
void Upgrader::dropWalSetAside() noexcept {
    try {
        if (!walAside_.isEmpty()) {
            files::removeFile(walAside_ + QStringLiteral("-wal"));
            files::removeFile(walAside_);
            walAside_.clear();
        }
        const QString index = dbFile_ + QStringLiteral("-shm");
        if (files::isPlainFile(index)) {
            files::removeFile(index);
        }
        files::syncFolderOf(dbFile_);
    } catch (const std::exception& e) {
        log(kUpdatePlace + QStringLiteral(": ") + base::messageOf(e));
    }
}

void Upgrader::setTriggers(const QString& state) {
    newDm_->ExecSQL(QStringLiteral("Update Settings Set Param_Value = :Value Where Param_Name = "
                                   "'triggers_state'"),
                    {}, {state}, true);
}

void Upgrader::closeNew() {
    // Back to an ordinary journal in the file header, so the project opens as any other.
    newDm_->con->execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
    newDm_->con->close();
    newDm_.reset();
    lookups_.reset();
    inBackground(Stage::NewClosed, [this] { files::syncFile(newFile_); });
    // Proof that what was written reads back as a database of the template's kind.
    db::Connection check;
    check.open(newFile_, db::ConnectionOptions{5000, true});
    if (ReadVersion(check).isEmpty()) {
        throw base::Error(QStringLiteral("Новая база данных не читается: ") + newFile_);
    }
    check.close();
}

// False when the user cancelled before the new database took the project's place.
bool Upgrader::swap() {
    // In WAL mode SQLite folds and removes the WAL only when its last connection closes, and the
    // new file must never meet the old one's WAL under the project's name: closed first. In the
    // rollback journal modes the old database stays locked until the new one has its name, so
    // that a writer waiting for the lock gets it only then: its write to the old file is refused
    // by SQLite (the file no longer has the name it was opened by), and a new connection opens
    // the new database. A second upgrade that waited finds the project replaced.
    if (oldInWal_) {
        if (oldReadOnly_) {
            // Rows another program committed since the old database was read are in its WAL
            // only, which is about to be removed: the project is then left as it is.
            db::Connection& con = *oldDm_->con;
            con.execute(QStringLiteral("COMMIT"));
            if (oldWalState() != oldWalState_) {
                throw base::Error(kRenameFailed + project_ + QStringLiteral("\n\n") +
                                  QStringLiteral("База данных изменена другой программой во время "
                                                 "обновления."));
            }
        }
        oldDm_->con->close();
        oldDm_.reset();
        if (oldReadOnly_) {
            refuseWalInUse();
        }
    }
    checkSideFiles();
    // The name must still stand for the file that was copied: a file put there meanwhile by
    // someone else would otherwise be replaced unseen.
    if (!(oldDm_ ? lockedIsProject() : files::sameFile(oldFile_, dbFile_))) {
        throw base::Error(kRenameFailed + project_ + QStringLiteral("\n\n") + kReplacedMeanwhile);
    }
    reached(Stage::BeforeSwap);
    // The last moment a cancel undoes everything; the window takes no event from here until the
    // project has the new database.
    if (cancelAsked()) {
        return false;
    }
    if (oldInWal_ && oldReadOnly_) {
        setWalAside();
        reached(Stage::WalSetAside);
    }
    try {
        files::replace(newFile_, dbFile_);
    } catch (...) {
        putWalBack();
        throw;
    }
    swapped_ = true;
    ProgressRefuseCancel(progress_, CancelRefusedText());
    newFile_.clear();
    dropWalSetAside();
    closeOld();
    reached(Stage::Swapped);
    return true;
}

void Upgrader::finish() noexcept {
    try {
        lookups_.reset();
        newDm_.reset();
        oldDm_.reset();
    } catch (...) {
    }
    oldFile_.close();
    if (swapped_) {
        if (backupMade_) {
            pack();
        }
    } else {
        restore();
    }
    if (started_) {
        try {
            ProgressDone(progress_, QStringLiteral("\r\nОбновление закончено."), false);
            log(QStringLiteral("Обновление закончено."));
        } catch (...) {
        }
    }
}

void Upgrader::restore() noexcept {
    // The project file was never touched: what is undone is only what the upgrade added.
    try {
        if (!newFile_.isEmpty()) {
            files::removeFile(newFile_);
            files::removeFile(newFile_ + QStringLiteral("-journal"));
            newFile_.clear();
        }
        if (backupMade_) {
            // The backup is a second name of the project file (or a copy of it): dropped only
            // while the project name still holds the data.
            if (files::exists(dbFile_) && (!backupIsLink_ || files::sameFile(dbFile_, backup_))) {
                files::removeFile(backup_);
            } else {
                log(kUpdatePlace + QStringLiteral(": резервная копия сохранена: ") + backup_);
            }
            backupMade_ = false;
        }
        files::syncFolderOf(dbFile_);
    } catch (const std::exception& e) {
        log(kUpdatePlace + QStringLiteral(": ") + base::messageOf(e));
    }
}

void Upgrader::pack() noexcept {
    const QString archive = backup_ + QStringLiteral(".zip");
    try {
        const QString part = files::workName(dbFile_) + QStringLiteral(".zip");
        inBackground(Stage::Packed, [&] { PackVerified(backup_, archive, part); });
        reached(Stage::Packed);
        // Backups that killed upgrades left as copies (no hard links on the medium) of these
        // very old data: the archive holds them now.
        for (const QString& copy : files::identicalBackups(backup_, dbFile_)) {
            try {
                files::removeFile(copy);
                log(QStringLiteral("Удален файл, оставленный прерванным обновлением: ") + copy);
            } catch (const std::exception& e) {
                log(kUpdatePlace + QStringLiteral(": ") + base::messageOf(e));
            }
        }
        files::removeFile(backup_);
        files::syncFolderOf(backup_);
    } catch (const std::exception& e) {
        try {
            // The upgrade has succeeded; the old data stay beside the project, unpacked, and the
            // user learns where and why (a full disk leaves them taking its space).
            packFailure_ = QStringLiteral(
                               "Файл проекта обновлен, но прежний файл проекта не "
                               "упакован в архив %1. %2 Прежний файл сохранен без "
                               "упаковки: %3")
                               .arg(archive, base::messageOf(e), backup_);
            log(kUpdatePlace + QStringLiteral(": ") + packFailure_);
        } catch (...) {
        }
    }
}

bool createFromTemplate(const QString& templateFile, const QString& dbFile) {
    // Written beside the project under a name of its own and then given the project's name,
    // which it never takes from a file that appeared meanwhile.
    files::Claim claim;
    const QString part = files::copyToNewFile(templateFile, files::workPrefix(dbFile), &claim);
    try {
        files::setMode(part, newFileMode());
        files::moveNoReplace(part, dbFile);
    } catch (...) {
        files::removeFile(part);
        throw;
    }
    return true;
}

// True when the file holds what a file of the upgrade's name form with this ending holds: a
// database, its journal or a ZIP archive. A file killed before or while its first bytes were
// written holds a beginning of them.
bool holdsWhatItsNameSays(const QString& path, const QString& ending) {
    static const QByteArray database("SQLite format 3\0", 16);
    static const QByteArray journal("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    static const QByteArray zipEntry("PK\x03\x04", 4);
    static const QByteArray zipEmpty("PK\x05\x06", 4);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray head = f.read(16);
    auto begins = [&head](const QByteArray& magic) {
        return magic.startsWith(head.left(magic.size()));
    };
    if (ending.isEmpty()) {
        return begins(database);
    }
    if (ending == QLatin1String("-wal")) {
        static const QByteArray wal("\x37\x7f\x06", 3);
        return begins(wal) && (head.size() < 4 || (head[3] & 0xfe) == 0x82);
    }
    if (ending == QLatin1String("-journal")) {
        // A journal whose header was zeroed when its transaction ended holds only zeros there.
        return begins(journal) || head.count('\0') == head.size();
    }
    return begins(zipEntry) || begins(zipEmpty);
}

// Removes what an upgrade killed on this project left beside it, before anything else is done
// with the project: only files an upgrade made beyond doubt, a name of the upgrade's own form
// (files::workPrefix) holding what that form holds (its database being filled or a new project
// being copied, a backup being copied, their journal, an archive being written), and the backup
// name when it is only a second name of the project (same device and inode: it would otherwise
// follow every later change of the project). A backup name that is a file of its own holds the
// old data and stays. Files whose name only looks like an upgrade's (names people give their
// copies, names of earlier versions) stay, each with a log line saying why. Nothing is touched
// while an upgrade of the project is alive in some process (it claims its new file, which
// becomes the project).
void clearKilledRun(const QString& place, int kind, const QString& appFolder,
                    const QString& dbFile) noexcept {
    try {
        const QFileInfo info(dbFile);
        const QDir folder = info.absoluteDir();
        const QString name = QRegularExpression::escape(info.fileName());
        const QRegularExpression work(
            QStringLiteral(
                "^\\.%1~upgrade~[a-z0-9]{12}(-journal|-wal|\\.zip(?:\\.[A-Za-z0-9]{6})?)?$")
                .arg(name));
        const QRegularExpression backup(QStringLiteral("^%1\\.\\d{6}_\\d{6}$").arg(name));
        const QRegularExpression lookalike(
            QStringLiteral(
                "^%1(\\.(upgrade|new)-[a-z0-9]{8}(-journal)?|\\.\\d{6}_\\d{6}\\.zip\\.part)$")
                .arg(name));
        // The names are listed before the claims are looked at: an upgrade makes its claimed
        // file before any other name, so every name listed of a live upgrade is covered.
        const QStringList names =
            folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        QStringList leftovers;
        QStringList kept;
        for (const QString& n : names) {
            const QString path = folder.filePath(n);
            if (!files::isPlainFile(path)) {
                continue;
            }
            if (const QRegularExpressionMatch m = work.match(n); m.hasMatch()) {
                if (files::claimed(path)) {
                    return;
                }
                if (holdsWhatItsNameSays(path, m.captured(1))) {
                    leftovers.append(path);
                } else {
                    kept.append(QStringLiteral("Оставлен файл %1: имя как у временного файла "
                                               "обновления, но содержимое не то, что пишет "
                                               "обновление.")
                                    .arg(path));
                }
            } else if (backup.match(n).hasMatch() && files::sameFile(path, dbFile)) {
                leftovers.append(path);
            } else if (lookalike.match(n).hasMatch()) {
                kept.append(QStringLiteral("Оставлен файл %1: имя похоже на имя файла "
                                           "обновления, но обновление так свои файлы не "
                                           "называет.")
                                .arg(path));
            }
        }
        if (!leftovers.isEmpty() && files::claimed(dbFile)) {
            return;
        }
        // The WAL of a read-only project set aside just before the new database was to take the
        // project's name: given back while the project is still the old database.
        const QString projectWal = dbFile + QStringLiteral("-wal");
        for (qsizetype i = 0; i < leftovers.size(); ++i) {
            const QString& path = leftovers[i];
            if (!path.endsWith(QLatin1String("-wal"))) {
                continue;
            }
            const QString stem = path.chopped(4);
            if (!(files::exists(stem) ? files::sameFile(stem, dbFile) : db::inWalMode(dbFile))) {
                continue;
            }
            if (files::exists(projectWal)) {
                kept.append(QStringLiteral("Оставлен журнал %1 прерванного обновления: рядом с "
                                           "файлом проекта уже есть журнал %2.")
                                .arg(path, projectWal));
                leftovers.removeAll(stem);
                i = leftovers.indexOf(path);
            } else {
                files::moveNoReplace(path, projectWal);
                WriteLog(appFolder, kind,
                         QStringLiteral("Журнал базы данных, отложенный прерванным обновлением, "
                                        "возвращен на место: ") +
                             projectWal);
            }
            leftovers.removeAt(i--);
        }
        for (const QString& line : kept) {
            WriteLog(appFolder, kind, place + QStringLiteral(": ") + line);
        }
        for (const QString& path : leftovers) {
            // Looked at again just before: only a second name of the project is dropped.
            if (backup.match(QFileInfo(path).fileName()).hasMatch() &&
                !files::sameFile(path, dbFile)) {
                continue;
            }
            files::removeFile(path);
            WriteLog(appFolder, kind,
                     QStringLiteral("Удален файл, оставленный прерванным обновлением: ") + path);
        }
        if (!leftovers.isEmpty()) {
            files::syncFolderOf(dbFile);
        }
    } catch (const std::exception& e) {
        try {
            WriteLog(appFolder, kind, place + QStringLiteral(": ") + base::messageOf(e));
        } catch (...) {
        }
    }
}

}  // namespace

QString CancelRefusedText() {
    return QStringLiteral(
        "Отмена уже невозможна: файл проекта обновлен, создается архив прежнего файла");
}

QString CancelledText() {
    return QStringLiteral(
        "Обновление данных прервано пользователем. Файл проекта оставлен без изменений.");
}

bool CheckDbVersion(std::uintptr_t host, int kind, const QString& appFolder,
                    const QString& templateFolder, const QString& dbFile) {
    try {
        ui::SetProjectFolder(QFileInfo(dbFile).absolutePath());
        // A project file that is a link is the file it leads to.
        const QString file = files::finalTarget(dbFile);
        clearKilledRun(QStringLiteral("CheckDbVersion"), kind, appFolder, file);
        if (!files::exists(file)) {
            return true;
        }
        TdmFDac dm(nullptr, host, appFolder);
        bool templateRead = false;
        bool projectRead = false;
        const QString templateVersion =
            GetDbVersion(dm, kind, templateFolder + kTemplateName, &templateRead);
        const QString projectVersion = GetDbVersion(dm, kind, file, &projectRead);
        // A version that could not be read is no reason to rebuild a database.
        return templateRead && projectRead && VersionGreater(templateVersion, projectVersion);
    } catch (const std::exception& e) {
        ReportError(host, appFolder, kind, ui::kCaptionError, QStringLiteral("CheckDbVersion"),
                    base::messageOf(e));
        return false;
    }
}

bool UpdateDatabase(std::uintptr_t host, int kind, const QString& appFolder,
                    const QString& templateFolder, const QString& dbFile, const Hooks* hooks) {
    const QString templateFile = templateFolder + kTemplateName;
    ui::SetProjectFolder(QFileInfo(dbFile).absolutePath());
    // A project file that is a link is upgraded where it leads, and stays a link: the file it
    // names is the one other paths and hosts reach.
    QString file;
    try {
        file = files::finalTarget(dbFile);
    } catch (const std::exception& e) {
        ReportError(host, appFolder, kind, ui::kCaptionError, kUpdatePlace,
                    kRenameFailed + dbFile + QStringLiteral("\n\n") + base::messageOf(e));
        return false;
    }
    clearKilledRun(kUpdatePlace, kind, appFolder, file);
    if (!files::exists(file)) {
        try {
            return createFromTemplate(templateFile, file);
        } catch (const std::exception& e) {
            ReportError(host, appFolder, kind, ui::kCaptionError, kUpdatePlace,
                        templateCopyFailure(e, templateFile, dbFile, kNotCreated));
            return false;
        }
    }
    Upgrader upgrader(host, kind, appFolder, templateFile, dbFile, file, hooks);
    return upgrader.run();
}

}  // namespace upgrade
