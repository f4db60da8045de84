// The library in a host that is not a Qt program (forestry-c-host, plain C with libdl), and
// forestry-host under single-byte locales: the host's process ends with its own status, its
// locale stays its own, and file names reach the files the host means.

#include <dirent.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace {

const QString kCHost = QStringLiteral(FORESTRY_C_HOST);
const QString kCloser = QStringLiteral(FORESTRY_DIALOG_CLOSER);
const QString kLibrary = QStringLiteral(FORESTRY_LIBRARY);
const QString kHost = QStringLiteral(FORESTRY_HOST);
const QString kTemplates = QStringLiteral(FORESTRY_APP_DIR "template/");

bool localeAvailable(const char* name) {
    locale_t loc = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) {
        return false;
    }
    freelocale(loc);
    return true;
}

#define REQUIRE_LOCALE(name)                                                 \
    if (!localeAvailable(name)) {                                            \
        GTEST_SKIP() << "locale " name                                       \
                        " is not generated on this machine (tools/setup.sh " \
                        "generates it)";                                     \
    }

struct Outcome {
    int status = -1;
    bool crashed = false;
    QString out;
    QString err;
};

// The environment of a host started from a desktop session in the given locale.
QProcessEnvironment environment(const QString& lang) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LC_CTYPE"));
    env.remove(QStringLiteral("LC_NUMERIC"));
    env.remove(QStringLiteral("LANGUAGE"));
    if (lang.isEmpty()) {
        env.remove(QStringLiteral("LANG"));
    } else {
        env.insert(QStringLiteral("LANG"), lang);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

Outcome run(const QString& program, const QStringList& args, const QString& lang = QString()) {
    QProcess p;
    p.setProcessEnvironment(environment(lang));
    p.start(program, args);
    Outcome r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class CHost : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app = dir.path() + QStringLiteral("/app/");
        project = dir.path() + QStringLiteral("/project/");
        ASSERT_TRUE(QDir().mkpath(app));
        ASSERT_TRUE(QDir().mkpath(project));
    }
    Outcome host(const QStringList& steps, const QString& lang = QString()) {
        QStringList args{kLibrary, app, kTemplates, project};
        args += steps;
        return run(kCHost, args, lang);
    }
    static void expectStatus(const Outcome& r, int status) {
        EXPECT_FALSE(r.crashed) << r.out.toStdString() << r.err.toStdString();
        EXPECT_EQ(r.status, status) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("done\n"))) << r.out.toStdString();
    }

    QTemporaryDir dir;
    QString app;
    QString project;
};

TEST_F(CHost, ServiceExportsLeaveTheHostItsOwnExitStatus) {
    struct Case {
        bool unload;
        int status;
    };
    for (const Case c : {Case{false, 0}, Case{true, 0}, Case{false, 5}, Case{true, 7}}) {
        SCOPED_TRACE(testing::Message() << "unload " << c.unload << ", status " << c.status);
        QDir(project).removeRecursively();
        QDir().mkpath(project);
        QStringList steps{QStringLiteral("log"),
                          QStringLiteral("check"),
                          QStringLiteral("update"),
                          QStringLiteral("check"),
                          QStringLiteral("writelog"),
                          QStringLiteral("makedir=Новая папка"),
                          QStringLiteral("status=%1").arg(c.status)};
        if (c.unload) {
            steps << QStringLiteral("unload");
        }
        const Outcome r = host(steps);
        expectStatus(r, c.status);
        EXPECT_TRUE(r.out.contains(
            QStringLiteral("CheckDbVersion=-1\nUpdateDatabase=-1\nCheckDbVersion=0\nMakeDir=1\n")))
            << r.out.toStdString();
        EXPECT_TRUE(QDir(project + QStringLiteral("Новая папка")).exists());
        QFile log(app + QStringLiteral("log_forestry.txt"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains("] Строка хоста\r\n"));
    }
}

TEST_F(CHost, ExportsThatOpenWindowsLeaveTheHostItsOwnExitStatus) {
    for (const bool unload : {false, true}) {
        SCOPED_TRACE(testing::Message() << "unload " << unload);
        QStringList steps{QStringLiteral("closer=") + kCloser,
                          QStringLiteral("update"),
                          QStringLiteral("about"),
                          QStringLiteral("settings"),
                          QStringLiteral("declaration"),
                          QStringLiteral("usage"),
                          QStringLiteral("layers"),
                          QStringLiteral("check")};
        if (unload) {
            steps << QStringLiteral("unload");
        }
        const Outcome r = host(steps);
        expectStatus(r, 0);
        // Each window was shown, and closed by the helper.
        for (const char* window :
             {"TfmAbout", "TfmSettings", "TfmDeclaration", "TfmUsageReport", "QFileDialog"}) {
            EXPECT_TRUE(r.err.contains(QString::fromLatin1(window))) << window << "\n"
                                                                     << r.err.toStdString();
        }
        EXPECT_TRUE(r.out.contains(QStringLiteral("CreateLayersDialog=\n")));
        EXPECT_TRUE(r.out.contains(QStringLiteral("CheckDbVersion=0\n")));
    }
}

TEST_F(CHost, TheHostsLocaleIsItsOwnAfterEveryExport) {
    REQUIRE_LOCALE("ru_RU.UTF-8");
    // The host never called setlocale: it prints in the "C" locale, whatever LANG says.
    const Outcome r = host(
        {QStringLiteral("closer=") + kCloser, QStringLiteral("writelog"), QStringLiteral("check"),
         QStringLiteral("log"), QStringLiteral("update"), QStringLiteral("about"),
         QStringLiteral("declaration"), QStringLiteral("makedir=x"), QStringLiteral("check")},
        QStringLiteral("ru_RU.UTF-8"));
    EXPECT_FALSE(r.out.contains(QStringLiteral("locale changed"))) << r.out.toStdString();
    expectStatus(r, 0);
}

// "%HH" escapes of bytes, for a step's text.
QString escaped(const QByteArray& bytes) {
    QString out;
    for (const char c : bytes) {
        out += QStringLiteral("%%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
    }
    return out;
}

// A Kazakh desktop (PT154, a code set Qt's converters do not know): the host's texts, passed
// in the desktop's code set, and the library's own lines are all in the log in that code set.
TEST_F(CHost, ALocaleWhoseCodeSetQtDoesNotKnowHasItsLogInItsCodeSet) {
    REQUIRE_LOCALE("kk_KZ.PT154");
    QDir(project).removeRecursively();
    project = dir.path() + QStringLiteral("/Жоба/");
    QDir().mkpath(project);
    // "Начало работы Қазақстан" and "Строка хоста" in PT154.
    const QByteArray start = QByteArray::fromHex("cde0f7e0ebee20f0e0e1eef2fb208de0e7e09df1f2e0ed");
    const QByteArray line = QByteArray::fromHex("d1f2f0eeeae020f5eef1f2e0");
    const Outcome r =
        host({QStringLiteral("closer=") + kCloser, QStringLiteral("log=") + escaped(start),
              QStringLiteral("check"), QStringLiteral("update"), QStringLiteral("settings"),
              QStringLiteral("writelog=") + escaped(line), QStringLiteral("makedir=Қала"),
              QStringLiteral("check")},
             QStringLiteral("kk_KZ.PT154"));
    expectStatus(r, 0);
    EXPECT_TRUE(r.out.contains(
        QStringLiteral("CheckDbVersion=-1\nUpdateDatabase=-1\nMakeDir=1\nCheckDbVersion=0\n")))
        << r.out.toStdString();
    EXPECT_TRUE(QDir(project + QStringLiteral("Қала")).exists());
    QFile log(app + QStringLiteral("log_forestry.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_FALSE(text.contains("PT154")) << text.constData();
    EXPECT_TRUE(text.contains("] " + start + "\r\n")) << text.toHex().constData();
    EXPECT_TRUE(text.contains("] " + line + "\r\n")) << text.toHex().constData();
}

// The names in a folder as the file system holds them, bytes and all.
QSet<QByteArray> namesIn(const QByteArray& folder) {
    QSet<QByteArray> names;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..") {
                names.insert(name);
            }
        }
        ::closedir(d);
    }
    return names;
}

QByteArray fileBytes(const QByteArray& path) {
    QByteArray bytes;
    if (std::FILE* f = std::fopen(path.constData(), "rb")) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
            bytes.append(buffer, static_cast<qsizetype>(n));
        }
        std::fclose(f);
    }
    return bytes;
}

// A project folder named in the Windows code page ("Проект" in CP1251), as a ZIP from Windows
// leaves it, with a project database of the template's version. The library's file calls
// cannot name it: every export that is given it says so and works on no other folder.
TEST_F(CHost, AFolderNamedInAnotherCodePageIsNeverTakenForAnother) {
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    const QByteArray cp1251 = "\xcf\xf0\xee\xe5\xea\xf2";
    const QByteArray folder = root + cp1251 + '/';
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray stored = fileBytes(QFile::encodeName(kTemplates + "forestry_template.db"));
    ASSERT_FALSE(stored.isEmpty());
    {
        std::FILE* f = std::fopen((folder + "forestry.db").constData(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(stored.constData(), 1, stored.size(), f),
                  static_cast<size_t>(stored.size()));
        std::fclose(f);
    }
    const QString escaped = QString::fromUtf8(root) + QStringLiteral("%CF%F0%EE%E5%EA%F2/");
    const Outcome r =
        host({QStringLiteral("closer=") + kCloser, QStringLiteral("project=") + escaped,
              QStringLiteral("makedir=Слои"), QStringLiteral("check"), QStringLiteral("update"),
              QStringLiteral("declaration"), QStringLiteral("app=") + escaped,
              QStringLiteral("log"), QStringLiteral("writelog"), QStringLiteral("about")});
    expectStatus(r, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("MakeDir=0\nCheckDbVersion=0\nUpdateDatabase=0\n")))
        << r.out.toStdString();

    // Each export that was given the name said which one, in the bytes it was given.
    const QString shown =
        QString::fromUtf8(root) + QStringLiteral("\\xCF\\xF0\\xEE\\xE5\\xEA\\xF2/");
    const QString said = QStringLiteral("text: Путь \"") + shown;
    EXPECT_EQ(r.err.count(said + QStringLiteral("Слои\" задан не в кодировке UTF-8")), 1)
        << r.err.toStdString();
    EXPECT_EQ(r.err.count(said + QStringLiteral("forestry.db\" задан не в кодировке UTF-8")), 2)
        << r.err.toStdString();
    EXPECT_EQ(r.err.count(said + QStringLiteral("\" задан не в кодировке UTF-8")), 3)
        << r.err.toStdString();  // the dialog, the log and the about box: the folder itself
    EXPECT_FALSE(r.err.contains(QStringLiteral("TfmDeclaration"))) << r.err.toStdString();

    // Nothing was made under another name, and the project is as it was.
    EXPECT_EQ(namesIn(root), (QSet<QByteArray>{"app", "project", cp1251})) << r.err.toStdString();
    EXPECT_EQ(namesIn(folder), QSet<QByteArray>{"forestry.db"});
    EXPECT_EQ(fileBytes(folder + "forestry.db"), stored);

    // Qt's own removal of the temporary folder cannot name it either.
    for (const QByteArray& name : namesIn(folder)) {
        ::unlink((folder + name).constData());
    }
    EXPECT_EQ(::rmdir(folder.constData()), 0);
}

TEST_F(CHost, FileNamesReachTheFilesTheHostMeansInEveryLocale) {
    for (const char* lang : {"ru_RU.UTF-8", "ru_RU.CP1251"}) {
        if (!localeAvailable(lang)) {
            std::printf("skipped %s: locale not generated (tools/setup.sh generates it)\n", lang);
            continue;
        }
        SCOPED_TRACE(lang);
        project = dir.path() + QStringLiteral("/Проект %1/").arg(QString::fromLatin1(lang));
        QDir().mkpath(project);
        const Outcome r = host(
            {QStringLiteral("update"), QStringLiteral("check"), QStringLiteral("makedir=Слои")},
            QString::fromLatin1(lang));
        expectStatus(r, 0);
        EXPECT_TRUE(
            r.out.contains(QStringLiteral("UpdateDatabase=-1\nCheckDbVersion=0\nMakeDir=1\n")))
            << r.out.toStdString();
        EXPECT_TRUE(QFile::exists(project + QStringLiteral("forestry.db")));
        EXPECT_TRUE(QDir(project + QStringLiteral("Слои")).exists());

        // forestry-host, the Qt stand-in for the map host, passes its folders the same way.
        const Outcome check =
            run(kHost,
                {QStringLiteral("CheckDbVersion"), QStringLiteral("--app"),
                 QStringLiteral(FORESTRY_APP_DIR), QStringLiteral("--project"), project},
                QString::fromLatin1(lang));
        EXPECT_EQ(check.status, 0) << check.err.toStdString();
        EXPECT_EQ(check.out, QStringLiteral("false\n")) << check.err.toStdString();
    }
}

}  // namespace
