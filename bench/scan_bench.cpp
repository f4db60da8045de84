// The paths that move a document's scan (File_Obj) as a person uses them, on a project whose one
// document holds a scan of MB megabytes: the memory each holds against the scan's size.
//
//   scan_bench [MB...]      default: 300 600
//
// Each path runs in a child process of its own, once with a 5-byte scan and once with the large
// one, on the same files; the figure is the difference of the two peaks of resident memory
// (VmHWM) as a ratio to the scan's size (goal: at most 1.5):
//   to dictionary     "В справочник" of the document
//   from dictionary   "Из справочника" of the dictionary's copy of it
//   upgrade           UpdateDatabase of the project as a version 0.49 one
//   editor and view   "Изменить" on the document and "Просмотреть" (the view's copy written)
// The upgrade's table copy is also timed against INSERT ... SELECT of the same Documents table
// between two attached files (goal: within 2x), each in a child of its own.

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dictionary_exchange.h"
#include "core/dialogs/document_dialog.h"
#include "core/log.h"
#include "core/upgrade/upgrade.h"
#include "platform/base/error.h"
#include "platform/db/blob.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/ui/testing/fake_services.h"

namespace {

const QString kDelivered = QStringLiteral(FORESTRY_APP_DIR);

[[noreturn]] void die(const QString& what) {
    std::fprintf(stderr, "%s\n", what.toUtf8().constData());
    std::exit(1);
}

void copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        die(QStringLiteral("cannot copy %1 to %2").arg(from, to));
    }
}

// Stores the document with a scan of `size` bytes (a pattern no compressor shrinks much) and a
// signature, a piece at a time; returns its ID.
qint64 storeDocument(const QString& file, qint64 size) {
    db::Connection con;
    con.open(file);
    con.execute(QStringLiteral("Begin"));
    db::Statement put(con.handle(),
                      QByteArrayView("Insert Into Documents (Doc_Type, Doc_Name, Doc_Number, "
                                     "File_Name, File_Ext, File_Obj, File_Sign) Values (3, "
                                     "'Схема расположения', 'С-1', 'scan.pdf', 'PDF', ?1, "
                                     "randomblob(4000))"));
    put.bindZeros(1, size);
    put.run();
    const qint64 id = con.lastInsertRowId();
    quint32 x = 2463534242u;
    db::fillBlob(con, QStringLiteral("Documents"), QStringLiteral("File_Obj"), id, size,
                 [&, left = size](char* buffer, qint64 max) mutable {
                     const qint64 n = std::min(max, left);
                     for (qint64 i = 0; i < n; ++i) {
                         x ^= x << 13;
                         x ^= x >> 17;
                         x ^= x << 5;
                         buffer[i] = static_cast<char>(x);
                     }
                     left -= n;
                     return n;
                 });
    con.execute(QStringLiteral("Commit"));
    return id;
}

// The peak resident memory of this process in kilobytes (VmHWM).
long long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) {
                return line.mid(6).trimmed().split(' ').first().toLongLong();
            }
        }
    }
    return -1;
}

struct Run {
    long long peakKb = -1;
    double seconds = -1;
};

// Runs f in a child process of its own; the child reports its peak memory and the seconds f
// took.
Run inChild(int argc, char** argv, const std::function<void()>& f) {
    int pipeFd[2];
    if (::pipe(pipeFd) != 0) {
        die(QStringLiteral("no pipe"));
    }
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFd[0]);
        int rc = 0;
        Run run;
        {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QApplication app(argc, argv);
            ui::testing::FakeServices fake;
            QElapsedTimer t;
            t.start();
            try {
                f();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                rc = 1;
            }
            run.seconds = t.elapsed() / 1000.0;
            for (const QString& text : fake.texts()) {
                if (!text.startsWith(QStringLiteral("Выбранный документ скопирован"))) {
                    std::fprintf(stderr, "[box] %s\n", text.toUtf8().constData());
                }
            }
        }
        run.peakKb = peakKb();
        if (::write(pipeFd[1], &run, sizeof run) != sizeof run) {
            rc = 1;
        }
        _exit(rc);
    }
    ::close(pipeFd[1]);
    Run run;
    if (::read(pipeFd[0], &run, sizeof run) != sizeof run) {
        run = Run{};
    }
    ::close(pipeFd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run = Run{};
    }
    return run;
}

// The files of one run: the application folder with the dictionary, the template folder and the
// project, its document holding a scan of `size` bytes.
struct Files {
    QString app, templateFolder, project, dictionary;
    qint64 document = 0;
};

Files makeFiles(const QString& folder, qint64 size) {
    Files f;
    f.app = folder;
    f.templateFolder = folder + QStringLiteral("template/");
    QDir().mkpath(f.templateFolder);
    copyFile(kDelivered + QStringLiteral("template/forestry_template.db"),
             f.templateFolder + QStringLiteral("forestry_template.db"));
    QDir().mkpath(folder + QStringLiteral("project"));
    f.project = folder + QStringLiteral("project/forestry.db");
    copyFile(kDelivered + QStringLiteral("template/forestry_template.db"), f.project);
    f.dictionary = folder + QStringLiteral("forestry_dictionary.db");
    copyFile(kDelivered + QStringLiteral("forestry_dictionary.db"), f.dictionary);
    f.document = storeDocument(f.project, size);
    return f;
}

std::unique_ptr<TdmFDac> module(const Files& f) {
    auto dm = std::make_unique<TdmFDac>(nullptr, 0, f.app);
    dm->dbFile = f.project;
    dm->Settings.DicFile = f.dictionary;
    if (!dm->Connect()) {
        throw base::Error(QStringLiteral("cannot open ") + f.project);
    }
    return dm;
}

void toDictionary(const Files& f) {
    auto dm = module(f);
    dm->qDocs->open();
    if (!dm->qDocs->locate(QStringLiteral("ID"), f.document) ||
        !CopyToDictionary(nullptr, *dm, TExchangeTable::Documents, TExchangeVariant::Toolbox,
                          QStringLiteral("bench"))) {
        throw base::Error(QStringLiteral("not copied to the dictionary"));
    }
}

void fromDictionary(const Files& f, qint64 rowid) {
    auto* fake = dynamic_cast<ui::testing::FakeServices*>(&ui::services());
    fake->lookupAnswers = {QVariant(rowid)};
    auto dm = module(f);
    dm->qDocs->open();
    if (CopyFromDictionary(nullptr, *dm, TExchangeTable::Documents, TExchangeVariant::Toolbox,
                           QStringLiteral("bench"))
            .isNull()) {
        throw base::Error(QStringLiteral("not copied from the dictionary"));
    }
}

void editAndView(const Files& f) {
    auto dm = module(f);
    TfmDocument form;
    form.dm = dm.get();
    form.DocID = f.document;
    form.FormShow();
    form.lbViewFileClick();
    auto* fake = dynamic_cast<ui::testing::FakeServices*>(&ui::services());
    if (fake->opened.size() != 1) {
        throw base::Error(QStringLiteral("the view wrote no copy"));
    }
    form.reject();
}

void upgradeProject(const Files& f, double* tablesSeconds) {
    db::Connection con;
    con.open(f.project);
    con.execute(
        QStringLiteral("Update Settings Set Param_Value = '0.49' Where Param_Name = "
                       "'ver_db'"));
    con.close();
    CreateLog(f.app, kLogForestry, QStringLiteral("bench"));
    QElapsedTimer t;
    t.start();
    upgrade::Hooks hooks;
    hooks.at = [&](upgrade::Stage s) {
        if (s == upgrade::Stage::TablesCopied) {
            *tablesSeconds = t.elapsed() / 1000.0;
        }
    };
    if (!upgrade::UpdateDatabase(0, kLogForestry, f.app, f.templateFolder, f.project, &hooks)) {
        throw base::Error(QStringLiteral("the upgrade failed"));
    }
}

// INSERT ... SELECT of the Documents table into a copy of the template, between attached files.
void rawCopy(const Files& f, const QString& target) {
    copyFile(f.templateFolder + QStringLiteral("forestry_template.db"), target);
    db::Connection con;
    con.open(target);
    db::Params old;
    old.set(QStringLiteral("old"), f.project);
    con.execute(QStringLiteral("Attach Database :old As old"), old);
    con.execute(QStringLiteral("Begin"));
    con.execute(
        QStringLiteral("Insert Into main.Documents Select * From old.Documents Order By "
                       "ID"));
    con.execute(QStringLiteral("Commit"));
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<qint64> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoll(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {300, 600};
    }
    std::printf("%-16s %8s %12s %12s %10s %8s\n", "path", "scan MB", "5 B peak MB", "peak MB",
                "added MB", "x scan");
    for (const qint64 mb : sizes) {
        const qint64 scan = mb * 1024 * 1024;
        struct Path {
            const char* name;
            Run small, large;
        };
        std::vector<Path> paths = {
            {"to dictionary", {}, {}},
            {"from dictionary", {}, {}},
            {"upgrade", {}, {}},
            {"editor and view", {}, {}},
        };
        double tables[2] = {-1, -1};
        Run raw;
        for (int k = 0; k < 2; ++k) {
            QTemporaryDir dir;
            const QString folder = dir.path() + u'/';
            qputenv("TMPDIR", dir.path().toUtf8());
            const Files files = makeFiles(folder, k == 0 ? 5 : scan);
            Run& to = k == 0 ? paths[0].small : paths[0].large;
            to = inChild(argc, argv, [&] { toDictionary(files); });
            qint64 rowid = 0;
            {
                db::Connection dic;
                dic.open(files.dictionary);
                rowid = dic.scalar(QStringLiteral("Select Max(rowid) From Documents")).toLongLong();
            }
            (k == 0 ? paths[1].small : paths[1].large) =
                inChild(argc, argv, [&] { fromDictionary(files, rowid); });
            (k == 0 ? paths[3].small : paths[3].large) =
                inChild(argc, argv, [&] { editAndView(files); });
            if (k == 1) {
                raw =
                    inChild(argc, argv, [&] { rawCopy(files, folder + QStringLiteral("raw.db")); });
                QFile::remove(folder + QStringLiteral("raw.db"));
            }
            // The copy's time is the child's own; it reports it through its peak's pipe.
            int timing[2];
            if (::pipe(timing) != 0) {
                die(QStringLiteral("no pipe"));
            }
            (k == 0 ? paths[2].small : paths[2].large) = inChild(argc, argv, [&] {
                double seconds = -1;
                upgradeProject(files, &seconds);
                if (::write(timing[1], &seconds, sizeof seconds) != sizeof seconds) {
                    seconds = -1;
                }
            });
            ::close(timing[1]);
            if (::read(timing[0], &tables[k], sizeof tables[k]) != sizeof tables[k]) {
                tables[k] = -1;
            }
            ::close(timing[0]);
        }
        for (const Path& p : paths) {
            const double added = (p.large.peakKb - p.small.peakKb) / 1024.0;
            std::printf("%-16s %8lld %12.1f %12.1f %10.1f %8.2f%s\n", p.name,
                        static_cast<long long>(mb), p.small.peakKb / 1024.0,
                        p.large.peakKb / 1024.0, added, added / double(mb),
                        p.small.peakKb < 0 || p.large.peakKb < 0 ? "  (a run failed)" : "");
        }
        std::printf(
            "upgrade's table copy %.2f s (whole upgrade %.2f s) against INSERT ... "
            "SELECT %.2f s: %.2f x\n\n",
            tables[1], paths[2].large.seconds, raw.seconds,
            raw.seconds > 0 ? tables[1] / raw.seconds : 0.0);
    }
    return 0;
}
