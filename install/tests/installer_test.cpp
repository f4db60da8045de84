// The installer against a registry file and an INI file in a temporary folder: what it writes
// under which versions, where it stops on an error, and the program's exit codes.

#include <gtest/gtest.h>
#include <locale.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

#include "install/installer.h"
#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/base/save_file.h"
#include "platform/os/registry.h"
#include "platform/testsupport/tempdir.h"
#include "platform/testsupport/unprivileged.h"

namespace {

const QString kPro = QStringLiteral("Software\\MapInfo\\MapInfo\\Professional\\");
const QString kEmulation = QStringLiteral(
    "SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION");

const char kTwoTools[] =
    "\xEF\xBB\xBF"  // UTF-8, whatever the locale of the test machine
    "[A]\n"
    "title=Инструмент А\n"
    "file=a32.mbx\n"
    "file_x64=a64.mbx\n"
    "description=Первый\n"
    "owner=Торвален\n"
    "load=1\n"
    "[B]\n"
    "title=Tool B\n"
    "file=b32.mbx\n"
    "file_x64=b64.mbx\n"
    "description=Second\n"
    "owner=Torvalen\n"
    "load=0\n";

class Installer : public ::testing::Test {
  protected:
    QString folder() const { return dir.path() + u'/'; }
    QString regFile() const { return dir.file("registry.reg"); }

    // A hive with the given keys (created empty).
    void keys(const QStringList& paths) {
        os::Registry reg(regFile());
        for (const QString& p : paths) {
            ASSERT_TRUE(reg.openKey(p, true)) << p.toStdString();
        }
    }
    int install(const QStringList& args = {}) {
        os::Registry reg(regFile(), os::Registry::Mode::HeldForRun);  // as the program holds it
        installer::Run run;
        run.programFolder = folder();
        run.arguments = args;
        run.registry = &reg;
        run.showError = [this](const QString& t) { boxes.append(t); };
        run.writeError = [this](const QString& t) { errors.append(t); };
        return installer::Install(run);
    }
    QString text(const QString& key, const char* name) const {
        os::Registry reg(regFile());
        auto v = reg.value(key, QLatin1String(name));
        return v ? v->text : QStringLiteral("<none>");
    }
    std::optional<std::uint32_t> number(const QString& key, const char* name) const {
        os::Registry reg(regFile());
        auto v = reg.value(key, QLatin1String(name));
        if (!v || v->type != os::Registry::Type::DWord) {
            return std::nullopt;
        }
        return v->number;
    }
    bool exists(const QString& key) const { return os::Registry(regFile()).keyExists(key); }

    testsupport::TempDir dir;
    QStringList boxes;
    QStringList errors;
};

TEST_F(Installer, ToolsGoUnderEveryTools64KeyAndNoToolsKeyIsCreated) {
    keys({kPro + "1700\\Tools64", kPro + "2300\\Tools64"});
    testsupport::writeAll(dir.file("install.ini"), kTwoTools);

    EXPECT_EQ(install(), 0);

    EXPECT_TRUE(boxes.isEmpty() && errors.isEmpty());
    EXPECT_EQ(number(kEmulation, "MapInfow.exe"), 11001u);
    EXPECT_EQ(number(kEmulation, "MapInfoPro.exe"), 11001u);
    for (const char* version : {"1700", "2300"}) {
        const QString base = kPro + version + "\\Tools64\\";
        EXPECT_EQ(text(base + "A", "Title"), "Инструмент А");
        EXPECT_EQ(text(base + "A", "Location"), folder() + "a64.mbx");
        EXPECT_EQ(text(base + "A", "Description"), "Первый");
        EXPECT_EQ(text(base + "A", "Owner"), "Торвален");
        EXPECT_EQ(number(base + "A", "Autoload"), 1u);
        EXPECT_EQ(text(base + "B", "Location"), folder() + "b64.mbx");
        EXPECT_EQ(number(base + "B", "Autoload"), 0u);
        EXPECT_FALSE(exists(kPro + version + "\\Tools"));
    }
}

TEST_F(Installer, OnlyVersionsFrom750OnAreUsed) {
    keys({kPro + "650\\Tools", kPro + "750\\Tools", kPro + "Current\\Tools"});
    testsupport::writeAll(dir.file("install.ini"), kTwoTools);

    EXPECT_EQ(install(), 0);

    EXPECT_EQ(text(kPro + "750\\Tools\\A", "Location"), folder() + "a32.mbx");
    EXPECT_FALSE(exists(kPro + "650\\Tools\\A"));
    EXPECT_FALSE(exists(kPro + "Current\\Tools\\A"));
}

TEST_F(Installer, ASectionWithoutLoadStopsEverythingAfterItsFirstFourValues) {
    keys({kPro + "1700\\Tools", kPro + "1700\\Tools64", kPro + "2300\\Tools"});
    testsupport::writeAll(dir.file("install.ini"),
                          "[A]\ntitle=T\nfile=a.mbx\ndescription=D\nowner=O\n"
                          "[B]\ntitle=T2\nfile=b.mbx\nload=1\n");

    EXPECT_EQ(install(), installer::kExitStopped);

    EXPECT_EQ(boxes, QStringList{"'' is not a valid integer value"});
    const QString a = kPro + "1700\\Tools\\A";
    EXPECT_EQ(text(a, "Title"), "T");
    EXPECT_EQ(text(a, "Location"), folder() + "a.mbx");
    EXPECT_EQ(text(a, "Owner"), "O");
    EXPECT_FALSE(number(a, "Autoload"));
    EXPECT_FALSE(exists(kPro + "1700\\Tools64\\A"));
    EXPECT_FALSE(exists(kPro + "1700\\Tools\\B"));
    EXPECT_FALSE(exists(kPro + "2300\\Tools\\A"));
}

TEST_F(Installer, MissingFileX64GivesTheProgramFolderAloneAndAnArgumentNamesTheFile) {
    keys({kPro + "1700\\Tools64"});
    QDir(dir.path()).mkdir("sub");
    testsupport::writeAll(dir.file("sub/tools.ini"), "[A]\ntitle=T\nfile=a.mbx\nload=$10\n");

    EXPECT_EQ(install({"sub/tools.ini"}), 0);

    EXPECT_EQ(text(kPro + "1700\\Tools64\\A", "Location"), folder());
    EXPECT_EQ(number(kPro + "1700\\Tools64\\A", "Autoload"), 16u);
}

TEST_F(Installer, ASecondRunChangesNothingAndForeignValuesStay) {
    keys({kPro + "1700\\Tools"});
    {
        os::Registry reg(regFile());
        ASSERT_TRUE(reg.openKey(kPro + "1700\\Tools\\A", true));
        reg.writeString(kPro + "1700\\Tools\\A", "Extra", "kept");
        reg.writeString(kPro + "1700\\Tools\\A", "Title", "old");
    }
    testsupport::writeAll(dir.file("install.ini"), kTwoTools);
    ASSERT_EQ(install(), 0);
    const QByteArray first = testsupport::readAll(regFile());

    ASSERT_EQ(install(), 0);

    EXPECT_EQ(testsupport::readAll(regFile()), first);
    EXPECT_EQ(text(kPro + "1700\\Tools\\A", "Title"), "Инструмент А");
    EXPECT_EQ(text(kPro + "1700\\Tools\\A", "Extra"), "kept");
}

TEST_F(Installer, NothingToRegisterIsNoError) {
    // No ini file, no versions: the version key is made, nothing else, no message.
    EXPECT_EQ(install(), 0);
    EXPECT_TRUE(boxes.isEmpty() && errors.isEmpty());
    EXPECT_TRUE(exists(kPro));
    EXPECT_TRUE(os::Registry(regFile()).subKeyNames(kPro).isEmpty());
}

TEST_F(Installer, AHiveThatCannotBeWrittenEndsWithCodeOneAndNothingRegistered) {
    testsupport::writeAll(dir.file("blocker"), "");
    os::Registry reg(dir.file("blocker/registry.reg"));
    installer::Run run;
    run.programFolder = folder();
    run.registry = &reg;
    run.showError = [this](const QString& t) { boxes.append(t); };
    run.writeError = [this](const QString& t) { errors.append(t); };

    EXPECT_EQ(installer::Install(run), 1);

    EXPECT_TRUE(boxes.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("FEATURE_BROWSER_EMULATION")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith("\"): в пути к файлу вместо папки стоит файл"))
        << errors[0].toStdString();
    EXPECT_FALSE(reg.keyExists(kPro));
}

// The exit status tells a script whether everything asked was registered: 0 only then, and
// never 0 after an error was shown.
TEST_F(Installer, TheExitStatusSaysWhetherEverythingAskedWasRegistered) {
    const struct {
        const char* name;
        const char* ini;  // nullptr: no file
        QStringList args;
        int status;
        const char* box;  // a part of the one error box, nullptr for none
    } cases[] = {
        {"two tools", kTwoTools, {}, installer::kExitDone, nullptr},
        {"no default file", nullptr, {}, installer::kExitDone, nullptr},
        {"empty file", "", {}, installer::kExitDone, nullptr},
        {"named file missing", nullptr, {"tools.ini"}, installer::kExitStopped, "tools.ini"},
        {"section without load",
         "[A]\ntitle=T\nfile=a.mbx\n",
         {},
         installer::kExitStopped,
         "'' is not a valid integer value"},
        {"load=abc",
         "[A]\ntitle=T\nfile=a.mbx\nload=abc\n",
         {},
         installer::kExitStopped,
         "'abc' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(regFile());
        QFile::remove(dir.file("install.ini"));
        boxes.clear();
        errors.clear();
        keys({kPro + "1700\\Tools"});
        if (c.ini != nullptr) {
            testsupport::writeAll(dir.file("install.ini"), c.ini);
        }
        EXPECT_EQ(install(c.args), c.status);
        EXPECT_TRUE(errors.isEmpty());
        if (c.box == nullptr) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(c.box))) << boxes[0].toStdString();
        }
    }
}

// install.ini as the desktop's users save it: in the Windows Russian code page with CR LF, or
// in UTF-16 with its byte-order mark. Both tools are registered with their own titles.
TEST_F(Installer, AnIniInTheWindowsCodePageOrUtf16IsReadAsTheDesktopReadsIt) {
    const QString ini = QString::fromUtf8(
        "[Лесхоз]\r\ntitle=Лесные отчеты\r\nfile=les.mbx\r\nload=1\r\n"
        "[Отчеты]\r\ntitle=Отчеты ф. 1\r\nfile=otch.mbx\r\nload=0\r\n");
    QStringEncoder le(QStringConverter::Utf16LE);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"Windows-1251", base::encode(ini, "CP1251")},
        {"UTF-16 with its mark", "\xFF\xFE" + QByteArray(le(ini))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(regFile());
        boxes.clear();
        keys({kPro + "1700\\Tools"});
        testsupport::writeAll(dir.file("install.ini"), c.bytes);

        EXPECT_EQ(install(), installer::kExitDone);

        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
        EXPECT_EQ(os::Registry(regFile()).subKeyNames(kPro + "1700\\Tools"),
                  (QStringList{"Лесхоз", "Отчеты"}));
        EXPECT_EQ(text(kPro + "1700\\Tools\\Лесхоз", "Title"), "Лесные отчеты");
        EXPECT_EQ(text(kPro + "1700\\Tools\\Отчеты", "Title"), "Отчеты ф. 1");
        EXPECT_EQ(text(kPro + "1700\\Tools\\Отчеты", "Location"), folder() + "otch.mbx");
    }
}

TEST_F(Installer, ANonEmptyIniWithNothingReadableIsAnError) {
    keys({kPro + "1700\\Tools"});
    QStringEncoder le(QStringConverter::Utf16LE);
    // UTF-16 that lost its byte-order mark.
    testsupport::writeAll(dir.file("install.ini"),
                          QByteArray(le(QStringLiteral("[A]\r\ntitle=T\r\nload=1\r\n"))));

    EXPECT_EQ(install(), installer::kExitStopped);

    EXPECT_EQ(boxes, QStringList{QString("Файл настройки \"%1\" не прочитан: в нем не найдено ни "
                                         "одного раздела.")
                                     .arg(folder() + "install.ini")});
    EXPECT_TRUE(os::Registry(regFile()).subKeyNames(kPro + "1700\\Tools").isEmpty());
}

// A registry file that already holds what a registry export holds (a default value, hex and
// expandable values over several lines, comments) is read, the tools are registered, and every
// line of the others is written back as it was.
TEST_F(Installer, AHiveWithTheFormsOfARegistryExportKeepsThem) {
    const QByteArray foreign =
        "\n[HKEY_CURRENT_USER\\Software\\Other]\n"
        "@=\"default\"\n"
        "; kept\n"
        "\"Blob\"=hex:01,02,03,\\\n"
        "  04,05\n"
        "\"Path\"=hex(2):25,00,41,00,00,00\n";
    testsupport::writeAll(regFile(),
                          "Windows Registry Editor Version 5.00\n"
                          "\n[HKEY_CURRENT_USER\\Software]\n"
                          "\n[HKEY_CURRENT_USER\\Software\\MapInfo]\n"
                          "\n[HKEY_CURRENT_USER\\Software\\MapInfo\\MapInfo]\n"
                          "\n[HKEY_CURRENT_USER\\Software\\MapInfo\\MapInfo\\Professional]\n"
                          "\n[HKEY_CURRENT_USER\\Software\\MapInfo\\MapInfo\\Professional\\1700]\n"
                          "\n[HKEY_CURRENT_USER\\Software\\MapInfo\\MapInfo\\Professional\\1700\\"
                          "Tools]\n" +
                              foreign);
    testsupport::writeAll(dir.file("install.ini"), kTwoTools);

    EXPECT_EQ(install(), installer::kExitDone);

    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(text(kPro + "1700\\Tools\\A", "Title"), "Инструмент А");
    EXPECT_TRUE(testsupport::readAll(regFile()).contains(foreign));
}

// A file layer whose device is full from the given save on (counted from 1): the saves before
// it go through.
class FullFromSave : public base::FileLayer {
  public:
    explicit FullFromSave(int save) : save_(save), guard_(*this) {}
    int open(const char* path, int flags, mode_t mode) override {
        // A new file (named or not) is opened for writing; folders only for reading.
        if ((flags & (O_WRONLY | O_RDWR)) != 0) {
            ++opened_;
        }
        return base::FileLayer::open(path, flags, mode);
    }
    ssize_t write(int fd, const char* data, size_t size) override {
        if (opened_ >= save_) {
            errno = ENOSPC;
            return -1;
        }
        return base::FileLayer::write(fd, data, size);
    }

  private:
    int save_;
    int opened_ = 0;
    base::ScopedFileLayer guard_;
};

// The installer's messages for a registry file that a full disk keeps from being written say
// why, with the save's own words; the exit codes and the file stay as they are.
TEST_F(Installer, AFullDiskIsNamedAsTheReasonTheRegistryFileWasNotWritten) {
    const QString noSpace = QString(
                                ": Недостаточно места на диске: файл \"%1\" не записан. "
                                "Прежний файл сохранен без изменений.")
                                .arg(regFile());
    const struct {
        const char* what;
        bool held;  // the hive held for the run, as the program holds it
        int fullFrom;
        int status;
        QString error;  // to the error stream
        QString box;
    } cases[] = {
        {"held: the browser emulation", true, 1, installer::kExitNoEmulation,
         "Не удалось записать файл реестра \"" + regFile() + "\" (раздел \"" + kEmulation + "\")" +
             noSpace,
         ""},
        {"held: the registration", true, 2, installer::kExitStopped, "",
         "Не удалось записать файл реестра \"" + regFile() + "\"" + noSpace},
        {"written through: the browser emulation", false, 1, installer::kExitNoEmulation,
         "Failed to set data for 'MapInfow.exe'" + noSpace, ""},
        {"written through: the registration", false, 3, installer::kExitStopped, "",
         "Failed to set data for 'Title'" + noSpace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(regFile());
        keys({kPro + "1700\\Tools\\A", kEmulation});
        testsupport::writeAll(dir.file("install.ini"), kTwoTools);
        const QByteArray before = testsupport::readAll(regFile());
        boxes.clear();
        errors.clear();
        int status = -1;
        {
            os::Registry reg(regFile(), c.held ? os::Registry::Mode::HeldForRun
                                               : os::Registry::Mode::WriteThrough);
            FullFromSave device(c.fullFrom);
            installer::Run run;
            run.programFolder = folder();
            run.registry = &reg;
            run.showError = [this](const QString& t) { boxes.append(t); };
            run.writeError = [this](const QString& t) { errors.append(t); };
            status = installer::Install(run);
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(errors, c.error.isEmpty() ? QStringList() : QStringList{c.error});
        EXPECT_EQ(boxes, c.box.isEmpty() ? QStringList() : QStringList{c.box});
        if (c.fullFrom == 1) {
            EXPECT_EQ(testsupport::readAll(regFile()), before);
        }
    }
}

TEST(ReadInteger, TheDesktopsIntegerTexts) {
    const struct {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"0", 0},
        {"1", 1},
        {"-5", -5},
        {"+7", 7},
        {"  12", 12},
        {"$1F", 31},
        {"0x10", 16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$FFFFFFFF", -1},
        {"", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"abc", std::nullopt},
        {"2147483648", std::nullopt},
        {"$", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(installer::ReadInteger(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

// The program itself: the configuration file is taken relative to its own folder.
TEST(InstallProgram, RegistersFromItsFolderAndFailsWithCodeOneOnAnUnwritableHive) {
    testsupport::TempDir dir;
    const QString program = QStringLiteral(FORESTRY_INSTALL_PROGRAM);
    const QString programFolder = QFileInfo(program).absolutePath();
    testsupport::writeAll(dir.file("tools.ini"), kTwoTools);
    {
        os::Registry reg(dir.file("registry.reg"));
        ASSERT_TRUE(reg.openKey(kPro + "1700\\Tools", true));
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FORESTRY_REGISTRY", dir.file("registry.reg"));
    p.setProcessEnvironment(env);
    p.start(program, {QDir(programFolder).relativeFilePath(dir.file("tools.ini"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    os::Registry reg(dir.file("registry.reg"));
    EXPECT_EQ(reg.value(kPro + "1700\\Tools\\B", "Location")->text, programFolder + "/b32.mbx");

    testsupport::writeAll(dir.file("blocker"), "");
    env.insert("FORESTRY_REGISTRY", dir.file("blocker/registry.reg"));
    p.setProcessEnvironment(env);
    p.start(program, {});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("FEATURE_BROWSER_EMULATION"));
}

// Two installs at once into one registry file (two packages of 120 tools each): the runs
// take their turns on the file, and every entry of both stays.
TEST(InstallProgram, TwoInstallsAtOnceKeepEachOthersEntries) {
    testsupport::TempDir dir;
    const QString program = QStringLiteral(FORESTRY_INSTALL_PROGRAM);
    const QString programFolder = QFileInfo(program).absolutePath();
    const QString hive = dir.file("registry.reg");
    {
        os::Registry reg(hive);
        ASSERT_TRUE(reg.openKey(kPro + "1700\\Tools", true));
    }
    constexpr int kTools = 120;
    for (const char* package : {"P", "Q"}) {
        QByteArray ini;
        for (int i = 0; i < kTools; ++i) {
            ini += QStringLiteral("[%1%2]\ntitle=Инструмент %2\nfile=%1%2.mbx\nload=1\n")
                       .arg(QLatin1String(package))
                       .arg(i)
                       .toUtf8();
        }
        testsupport::writeAll(dir.file(QStringLiteral("%1.ini").arg(QLatin1String(package))), ini);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FORESTRY_REGISTRY", hive);
    QProcess p, q;
    for (auto [process, name] : {std::pair{&p, "P.ini"}, std::pair{&q, "Q.ini"}}) {
        process->setProcessEnvironment(env);
        process->start(program,
                       {QDir(programFolder).relativeFilePath(dir.file(QLatin1String(name)))});
    }
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_TRUE(q.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(q.exitCode(), 0) << q.readAllStandardError().toStdString();

    const os::Registry reg(hive);
    EXPECT_EQ(reg.subKeyNames(kPro + "1700\\Tools").size(), 2 * kTools);
    for (const char* package : {"P", "Q"}) {
        for (int i = 0; i < kTools; ++i) {
            const QString key =
                kPro + "1700\\Tools\\" + QLatin1String(package) + QString::number(i);
            const auto location = reg.value(key, "Location");
            ASSERT_TRUE(location) << key.toStdString();
            EXPECT_EQ(location->text,
                      programFolder + "/" + QLatin1String(package) + QString::number(i) + ".mbx");
        }
    }
    EXPECT_EQ(reg.value(kEmulation, "MapInfoPro.exe")->number, 11001u);
}

// A hive that holds every key but whose file is read-only: the report names the file that
// could not be written and why, not a key that "could not be created" (it exists).
TEST(InstallProgram, AReadOnlyHiveIsNamedAsTheFileThatCouldNotBeWritten) {
    testsupport::TempDir dir;
    const QString hive = dir.file("registry.reg");
    {
        os::Registry reg(hive);
        ASSERT_TRUE(reg.openKey(kEmulation, true));
        ASSERT_TRUE(reg.openKey(kPro + "1700\\Tools", true));
    }
    const QByteArray before = testsupport::readAll(hive);
    ASSERT_TRUE(
        QFile::setPermissions(hive, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FORESTRY_REGISTRY", hive);
    env.insert("LC_ALL", "C.UTF-8");  // the report's Russian text, whatever the machine's locale
    p.setProcessEnvironment(env);
    testsupport::withoutPermissionOverride(p);
    p.start(QStringLiteral(FORESTRY_INSTALL_PROGRAM), {});
    ASSERT_TRUE(p.waitForFinished(30000));

    EXPECT_EQ(p.exitCode(), installer::kExitNoEmulation);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_FALSE(err.contains("Failed to create key")) << err.toStdString();
    EXPECT_TRUE(err.startsWith("Не удалось записать файл реестра \"" + hive + "\""))
        << err.toStdString();
    EXPECT_TRUE(err.contains("FEATURE_BROWSER_EMULATION"));
    // The cause in the user's words, not the C library's English.
    EXPECT_TRUE(err.contains("FEATURE_BROWSER_EMULATION\"): нет прав доступа"))
        << err.toStdString();
    EXPECT_FALSE(err.contains(QString::fromLocal8Bit(std::strerror(EACCES))));
    EXPECT_EQ(testsupport::readAll(hive), before);

    // On a Kazakh desktop, whose code set (PT154) Qt's converters do not know, the same report
    // in the desktop's code set.
    if (locale_t kk = ::newlocale(LC_ALL_MASK, "kk_KZ.PT154", static_cast<locale_t>(nullptr))) {
        ::freelocale(kk);
        QProcess q;
        env.insert("LC_ALL", "kk_KZ.PT154");
        q.setProcessEnvironment(env);
        testsupport::withoutPermissionOverride(q);
        q.start(QStringLiteral(FORESTRY_INSTALL_PROGRAM), {});
        ASSERT_TRUE(q.waitForFinished(30000));
        EXPECT_EQ(q.exitCode(), installer::kExitNoEmulation);
        const QByteArray bytes = q.readAllStandardError();
        const QString kazakh = base::decode(bytes, "PT154");
        EXPECT_TRUE(kazakh.startsWith("Не удалось записать файл реестра \"" + hive + "\""))
            << bytes.toHex().toStdString();
        EXPECT_FALSE(bytes.contains("\xEF\xBF\xBD"));
        EXPECT_EQ(testsupport::readAll(hive), before);
    }
}

// Runs of the program at once, each with its own package of tools and its own name for the
// registry file; every entry of every run must stay.
struct Runs {
    testsupport::TempDir& dir;
    QString programFolder = QFileInfo(QStringLiteral(FORESTRY_INSTALL_PROGRAM)).absolutePath();
    static constexpr int kTools = 60;

    // Starts one run per name and waits for all; returns each run's exit code and error text.
    QList<std::pair<int, QString>> run(const QStringList& hiveNames, bool unprivileged) {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int n = 0; n < hiveNames.size(); ++n) {
            QByteArray ini;
            for (int i = 0; i < kTools; ++i) {
                ini += QStringLiteral("[R%1_%2]\ntitle=T\nfile=R%1_%2.mbx\nload=1\n")
                           .arg(n)
                           .arg(i)
                           .toUtf8();
            }
            const QString iniName = dir.file(QStringLiteral("run%1.ini").arg(n));
            testsupport::writeAll(iniName, ini);
            auto p = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("FORESTRY_REGISTRY", hiveNames[n]);
            env.insert("LC_ALL", "C.UTF-8");
            p->setProcessEnvironment(env);
            if (unprivileged) {
                testsupport::withoutPermissionOverride(*p);
            }
            p->start(QStringLiteral(FORESTRY_INSTALL_PROGRAM),
                     {QDir(programFolder).relativeFilePath(iniName)});
            processes.push_back(std::move(p));
        }
        QList<std::pair<int, QString>> results;
        for (auto& p : processes) {
            EXPECT_TRUE(p->waitForFinished(60000));
            results.append({p->exitCode(), QString::fromUtf8(p->readAllStandardError())});
        }
        return results;
    }
    // How many of the runs' entries the hive holds.
    int entries(const QString& hive, int runs) const {
        const os::Registry reg(hive);
        int found = 0;
        for (int n = 0; n < runs; ++n) {
            for (int i = 0; i < kTools; ++i) {
                found += reg.value(kPro + QStringLiteral("1700\\Tools\\R%1_%2").arg(n).arg(i),
                                   "Location")
                             ? 1
                             : 0;
            }
        }
        return found;
    }
};

void makeHive(const QString& file) {
    os::Registry reg(file);
    ASSERT_TRUE(reg.openKey(kPro + "1700\\Tools", true));
}

// Runs reach one registry file by different names (a link to it, a link to its folder, another
// hard link): they still take their turns on it, and none loses the other's entries.
TEST(InstallProgram, RunsThroughEveryNameOfOneRegistryFileTakeTurns) {
    const struct {
        const char* what;
        std::function<QString(testsupport::TempDir&, const QString& real)> otherName;
    } cases[] = {
        {"a link to the file",
         [](testsupport::TempDir& d, const QString& real) {
             const QString link = d.file("config/registry.reg");
             QDir().mkpath(d.file("config"));
             EXPECT_TRUE(QFile::link(real, link));
             return link;
         }},
        {"a link to its folder",
         [](testsupport::TempDir& d, const QString& real) {
             EXPECT_TRUE(QFile::link(QFileInfo(real).absolutePath(), d.file("linked")));
             return d.file("linked/registry.reg");
         }},
        {"another hard link",
         [](testsupport::TempDir& d, const QString& real) {
             QDir().mkpath(d.file("other"));
             const QString name = d.file("other/registry.reg");
             EXPECT_EQ(
                 ::link(QFile::encodeName(real).constData(), QFile::encodeName(name).constData()),
                 0);
             return name;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        QDir().mkpath(dir.file("dotfiles"));
        const QString real = dir.file("dotfiles/registry.reg");
        makeHive(real);
        const QString other = c.otherName(dir, real);
        Runs runs{dir};
        for (const auto& [code, err] : runs.run({real, other, real, other}, false)) {
            EXPECT_EQ(code, 0) << err.toStdString();
        }
        EXPECT_EQ(runs.entries(real, 4), 4 * Runs::kTools);
    }
}

// A registry file this user may not read: the program stops before it writes anything and says
// which file and why, in Russian.
TEST(InstallProgram, ARegistryFileThatCannotBeReadIsNamedWithItsCause) {
    testsupport::TempDir dir;
    const QString hive = dir.file("registry.reg");
    makeHive(hive);
    const QByteArray before = testsupport::readAll(hive);
    ASSERT_TRUE(QFile::setPermissions(hive, QFile::WriteOwner));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FORESTRY_REGISTRY", hive);
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    testsupport::withoutPermissionOverride(p);
    p.start(QStringLiteral(FORESTRY_INSTALL_PROGRAM), {});
    ASSERT_TRUE(p.waitForFinished(30000));
    QFile::setPermissions(hive, QFile::ReadOwner | QFile::WriteOwner);

    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    EXPECT_EQ(err, "Не удалось прочитать файл реестра \"" + hive + "\": нет прав доступа.");
    EXPECT_EQ(testsupport::readAll(hive), before);
}

// Where no lock file can be made (a registry file the user may write in a folder they may not)
// or the lock file is another user's and read-only, the runs still exclude each other; where no
// lock can be had at all and the file could be replaced, no run writes and each says why.
TEST(InstallProgram, ALockThatCannotBeTakenIsNeverSkipped) {
    {
        SCOPED_TRACE("a folder the user may not write");
        testsupport::TempDir dir;
        QDir().mkpath(dir.file("hive"));
        const QString hive = dir.file("hive/registry.reg");
        makeHive(hive);
        QFile::remove(dir.file("hive/.registry.reg.lock"));
        ASSERT_TRUE(QFile::setPermissions(hive, QFileDevice::Permissions(0x6666)));
        ASSERT_TRUE(QFile::setPermissions(dir.file("hive"),
                                          QFileDevice::Permissions(0x5555)));  // r-x for all
        Runs runs{dir};
        for (const auto& [code, err] : runs.run({hive, hive, hive}, true)) {
            EXPECT_EQ(code, 0) << err.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(dir.file("hive/.registry.reg.lock")));
        EXPECT_EQ(runs.entries(hive, 3), 3 * Runs::kTools);
        QFile::setPermissions(dir.file("hive"), QFileDevice::Permissions(0x7777));
    }
    {
        SCOPED_TRACE("another user's read-only lock file");
        testsupport::TempDir dir;
        const QString hive = dir.file("registry.reg");
        makeHive(hive);
        testsupport::writeAll(dir.file(".registry.reg.lock"), "");
        ASSERT_TRUE(QFile::setPermissions(dir.file(".registry.reg.lock"),
                                          QFileDevice::Permissions(0x4444)));
        Runs runs{dir};
        for (const auto& [code, err] : runs.run({hive, hive, hive}, true)) {
            EXPECT_EQ(code, 0) << err.toStdString();
        }
        EXPECT_EQ(runs.entries(hive, 3), 3 * Runs::kTools);
    }
    {
        SCOPED_TRACE("a lock file nobody may open");
        testsupport::TempDir dir;
        const QString hive = dir.file("registry.reg");
        makeHive(hive);
        const QByteArray before = testsupport::readAll(hive);
        testsupport::writeAll(dir.file(".registry.reg.lock"), "");
        ASSERT_TRUE(
            QFile::setPermissions(dir.file(".registry.reg.lock"), QFileDevice::Permissions()));
        Runs runs{dir};
        for (const auto& [code, err] : runs.run({hive}, true)) {
            EXPECT_EQ(code, 1);
            EXPECT_TRUE(err.startsWith("Не удалось заблокировать файл реестра \"" + hive + "\""))
                << err.toStdString();
            EXPECT_TRUE(err.trimmed().endsWith("): нет прав доступа")) << err.toStdString();
        }
        EXPECT_EQ(testsupport::readAll(hive), before);
    }
}

// A display that cannot be reached: the error of install.ini goes to the error stream and the
// program ends with its code for a stopped registration, not with an abort.
TEST(InstallProgram, AnErrorWithoutAReachableDisplayGoesToTheErrorStream) {
    testsupport::TempDir dir;
    const QString program = QStringLiteral(FORESTRY_INSTALL_PROGRAM);
    const QString programFolder = QFileInfo(program).absolutePath();
    makeHive(dir.file("registry.reg"));
    testsupport::writeAll(dir.file("bad.ini"), "[A]\ntitle=T\nfile=a.mbx\nload=x\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FORESTRY_REGISTRY", dir.file("registry.reg"));
    env.remove("QT_QPA_PLATFORM");
    env.remove("WAYLAND_DISPLAY");
    env.insert("DISPLAY", ":97");  // no server answers there
    env.insert("XAUTHORITY", dir.file("none"));
    p.setProcessEnvironment(env);
    p.start(program, {QDir(programFolder).relativeFilePath(dir.file("bad.ini"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), installer::kExitStopped);
    EXPECT_TRUE(p.readAllStandardError().contains("'x' is not a valid integer value"));
    EXPECT_EQ(os::Registry(dir.file("registry.reg")).value(kPro + "1700\\Tools\\A", "Title")->text,
              "T");
}

}  // namespace

namespace {

// A user whose config folder comes from a link farm: "~/.config" is a link to "dotfiles/config",
// and "forestry/registry.reg" in it a relative link "../../reg/registry.reg". The run registers
// into the one file the file system leads to and keeps the other program's key there.
TEST(InstallProgram, ARegistryFileReachedThroughALinkFarmIsTheOneReadAndWritten) {
    testsupport::TempDir dir;
    const QString program = QStringLiteral(FORESTRY_INSTALL_PROGRAM);
    const QString programFolder = QFileInfo(program).absolutePath();
    ASSERT_TRUE(QDir().mkpath(dir.file("home")));
    ASSERT_TRUE(QDir().mkpath(dir.file("dotfiles/config/forestry")));
    ASSERT_TRUE(QDir().mkpath(dir.file("dotfiles/reg")));
    ASSERT_EQ(
        ::symlink("../dotfiles/config", QFile::encodeName(dir.file("home/.config")).constData()),
        0);
    ASSERT_EQ(
        ::symlink("../../reg/registry.reg",
                  QFile::encodeName(dir.file("dotfiles/config/forestry/registry.reg")).constData()),
        0);
    const QString real = dir.file("dotfiles/reg/registry.reg");
    {
        os::Registry reg(real);
        ASSERT_TRUE(reg.openKey(kPro + "1700\\Tools", true));
        ASSERT_TRUE(reg.openKey("Software\\Other", true));
        reg.writeString("Software\\Other", "Kept", "yes");
    }
    testsupport::writeAll(dir.file("tools.ini"), kTwoTools);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("FORESTRY_REGISTRY");
    env.remove("XDG_CONFIG_HOME");
    env.insert("HOME", dir.file("home"));
    p.setProcessEnvironment(env);
    p.start(program, {QDir(programFolder).relativeFilePath(dir.file("tools.ini"))});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), installer::kExitDone) << p.readAllStandardError().toStdString();

    const os::Registry reg(real);
    EXPECT_EQ(reg.value("Software\\Other", "Kept")->text, "yes");
    EXPECT_EQ(reg.value(kPro + "1700\\Tools\\A", "Location")->text, programFolder + "/a32.mbx");
    EXPECT_EQ(reg.value(kEmulation, "MapInfoPro.exe")->number, 11001u);
    EXPECT_TRUE(QFileInfo(dir.file("dotfiles/config/forestry/registry.reg")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(dir.file("home/reg")));
    EXPECT_EQ(
        QDir(dir.file("home")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{".config"});
}

}  // namespace

namespace {

// Where the registry file is written in place (it has a second name; it lies in a folder the
// user may not write), an install killed after any number of bytes leaves the next run a
// registry to read: it registers the tools and every other program's key stays, under every
// name of the file.
TEST(InstallProgram, AnInstallKilledAtAnyByteLeavesTheNextRunAWholeRegistry) {
    const QString program = QStringLiteral(FORESTRY_INSTALL_PROGRAM);
    const QString programFolder = QFileInfo(program).absolutePath() + u'/';
    const struct {
        const char* what;
        bool readOnlyFolder;
    } cases[] = {{"a second hard link", false}, {"a folder the user may not write", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        QDir().mkpath(dir.file("hive"));
        QDir().mkpath(dir.file("other"));
        const QString hive = dir.file("hive/registry.reg");
        const QString other = dir.file("other/registry.reg");
        {
            os::Registry reg(hive);
            ASSERT_TRUE(reg.openKey(kPro + "1700\\Tools", true));
            ASSERT_TRUE(reg.openKey("Software\\Other", true));
            reg.writeString("Software\\Other", "Kept", "yes");
        }
        QFile::remove(dir.file("hive/.registry.reg.lock"));
        const QByteArray before = testsupport::readAll(hive);
        ASSERT_EQ(::link(QFile::encodeName(hive).constData(), QFile::encodeName(other).constData()),
                  0);
        if (c.readOnlyFolder) {
            ASSERT_TRUE(QFile::setPermissions(dir.file("hive"), QFileDevice::Permissions(0x5555)));
        }
        // The tools' folder is the helper's; its install.ini is the test's own.
        QDir().mkpath(dir.file("tools"));
        testsupport::writeAll(dir.file("tools/install.ini"), kTwoTools);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_STATE_HOME", dir.file("state"));
        env.insert("FORESTRY_REGISTRY", hive);
        env.insert("LC_ALL", "C.UTF-8");
        auto run = [&](const QString& exe, const QStringList& args, QString* out) {
            QProcess p;
            p.setProcessEnvironment(env);
            testsupport::withoutPermissionOverride(p);
            p.start(exe, args);
            EXPECT_TRUE(p.waitForFinished(60000));
            if (out != nullptr) {
                *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
            }
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        const QString helper = QStringLiteral(INSTALL_KILL_HELPER);
        QString out;
        ASSERT_EQ(run(helper, {hive, dir.file("tools/"), "-1"}, &out), 0) << out.toStdString();
        const qint64 total = out.trimmed().toLongLong();
        ASSERT_GT(total, 2 * before.size());
        int damagedBefore = 0;
        for (int i = 0; i < 20; ++i) {
            const qint64 at = total * i / 20 + (i % 3);
            SCOPED_TRACE(
                QStringLiteral("killed after %1 of %2 bytes").arg(at).arg(total).toStdString());
            testsupport::writeAll(hive, before);
            EXPECT_EQ(run(helper, {hive, dir.file("tools/"), QString::number(at)}, nullptr), -1);
            try {
                // This process's state folder is another one: the file as the kill left it.
                const os::Registry left(other);
            } catch (const base::Error&) {
                ++damagedBefore;
            }

            QString err;
            // The program's own folder holds no install.ini: the run reads the registry,
            // completes it and writes it again.
            EXPECT_EQ(
                run(program, {QDir(programFolder).relativeFilePath(dir.file("tools/install.ini"))},
                    &err),
                installer::kExitDone)
                << err.toStdString();
            for (const QString& name : {hive, other}) {
                const os::Registry reg(name);
                EXPECT_EQ(reg.value("Software\\Other", "Kept")->text, "yes");
                const auto location = reg.value(kPro + "1700\\Tools\\B", "Location");
                ASSERT_TRUE(location);
                EXPECT_EQ(location->text, programFolder + "b32.mbx");
            }
            EXPECT_TRUE(QDir(dir.file("state/forestry/saves"))
                            .entryList(QDir::Files | QDir::Hidden)
                            .isEmpty());
        }
        EXPECT_GT(damagedBefore, 0);
        QFile::setPermissions(dir.file("hive"), QFileDevice::Permissions(0x7777));
    }
}

}  // namespace

namespace {

// A REGEDIT4 registry in the Windows code page, and tools A (Latin letters), B (a text that code
// page has no letters for) and C: A is registered, B is refused with a message naming it and the
// text, the run stops there, and every text in the file is what was written.
TEST_F(Installer, AToolTheCodePageCannotHoldIsRefusedAndThoseBeforeItStay) {
    const struct {
        const char* what;
        const char* section;
        const char* key;  // the key of B's that holds the text
        const char* text;
    } cases[] = {
        {"a Kazakh title", "B", "title", "Қазақ құралы"},
        {"an emoji in the description", "B", "description", "Лес 🌲"},
        {"a Chinese section name", "森林", nullptr, "森林"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringEncoder ansi("Windows-1251");
        testsupport::writeAll(regFile(), ansi(QString::fromUtf8(
                                             "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Другая]"
                                             "\r\n\"Name\"=\"Лесхоз\"\r\n")));
        keys({kPro + "1700\\Tools"});
        boxes.clear();
        QByteArray ini =
            "\xEF\xBB\xBF[A]\ntitle=Tool A\nfile=a.mbx\ndescription=First\nowner=O\nload=1\n";
        ini += QByteArray("[") + c.section +
               "]\ntitle=" + (c.key && std::string_view(c.key) == "title" ? c.text : "Tool B") +
               "\nfile=b.mbx\ndescription=" +
               (c.key && std::string_view(c.key) == "description" ? c.text : "Second") +
               "\nowner=O\nload=1\n";
        ini += "[C]\ntitle=Tool C\nfile=c.mbx\nload=1\n";
        testsupport::writeAll(dir.file("install.ini"), ini);

        EXPECT_EQ(install(), installer::kExitStopped);

        EXPECT_EQ(boxes, QStringList{
                             QStringLiteral("Инструмент \"%1\" не зарегистрирован: в файле реестра "
                                            "\"%2\" (кодировка Windows-1251) нет знаков для "
                                            "текста \"%3\".")
                                 .arg(QString::fromUtf8(c.section), regFile(),
                                      QString::fromUtf8(c.text))});
        const QString tools = kPro + "1700\\Tools\\";
        EXPECT_EQ(text(tools + "A", "Title"), "Tool A");
        EXPECT_EQ(text(tools + "A", "Location"), folder() + "a.mbx");
        EXPECT_EQ(text(tools + "A", "Description"), "First");
        EXPECT_EQ(number(tools + "A", "Autoload"), 1u);
        EXPECT_FALSE(exists(tools + QString::fromUtf8(c.section)));
        EXPECT_FALSE(exists(tools + "C"));
        EXPECT_EQ(text("Software\\Другая", "Name"), "Лесхоз");
        const QByteArray bytes = testsupport::readAll(regFile());
        EXPECT_TRUE(bytes.startsWith("REGEDIT4\r\n"));
        EXPECT_FALSE(bytes.contains('?'));
    }
}

}  // namespace
