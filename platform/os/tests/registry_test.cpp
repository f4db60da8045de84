// The registry stand-in: names without regard to case, enumeration order, values surviving a
// reload whatever they hold, and a damaged or unwritable file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/base/error.h"
#include "platform/os/registry.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"

namespace {

TEST(Registry, KeysAndValuesSurviveAReloadWithCaseAndOrder) {
    testsupport::TempDir dir;
    const QString file = dir.file("hive/registry.reg");  // the folder is made on the first write
    {
        os::Registry reg(file);
        EXPECT_FALSE(reg.keyExists("Software"));
        EXPECT_FALSE(reg.openKey("Software\\Vendor", false));
        ASSERT_TRUE(reg.openKey("Software\\Vendor\\zeta", true));
        ASSERT_TRUE(reg.openKey("SOFTWARE\\vendor\\Alpha\\", true));
        ASSERT_TRUE(reg.openKey("\\Software\\Vendor\\beta", true));
        reg.writeString("software\\vendor\\alpha", "Path", "C:\\tools\\\"x\"\nline 2");
        reg.writeString("Software\\Vendor\\Alpha", "Имя", "Значение");
        reg.writeInteger("Software\\Vendor\\Alpha", "Count", -1);
        reg.writeInteger("Software\\Vendor\\Alpha", "count", 7);  // same value, other case
    }
    os::Registry reg(file);
    EXPECT_EQ(reg.subKeyNames("software\\VENDOR"), (QStringList{"Alpha", "beta", "zeta"}));
    EXPECT_EQ(reg.valueNames("Software\\Vendor\\Alpha"), (QStringList{"Path", "Имя", "Count"}));
    EXPECT_EQ(reg.value("Software\\Vendor\\Alpha", "PATH")->text, "C:\\tools\\\"x\"\nline 2");
    EXPECT_EQ(reg.value("Software\\Vendor\\Alpha", "имя")->text, "Значение");
    const auto count = reg.value("Software\\Vendor\\Alpha", "Count");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->type, os::Registry::Type::DWord);
    EXPECT_EQ(count->number, 7u);
    EXPECT_FALSE(reg.value("Software\\Vendor\\Alpha", "Missing"));
    EXPECT_TRUE(reg.subKeyNames("Software\\Nothing").isEmpty());
}

TEST(Registry, WritingIntoAMissingKeyOrAnUnwritableFileFailsAndKeepsTheFile) {
    testsupport::TempDir dir;
    os::Registry reg(dir.file("registry.reg"));
    ASSERT_TRUE(reg.openKey("Software\\A", true));
    try {
        reg.writeString("Software\\B", "Title", "x");
        FAIL() << "no error";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(), "Failed to set data for 'Title'");
    }

    testsupport::writeAll(dir.file("blocker"), "");
    os::Registry blocked(dir.file("blocker/registry.reg"));
    EXPECT_FALSE(blocked.writable());
    EXPECT_FALSE(blocked.openKey("Software\\A", true));
    EXPECT_FALSE(blocked.keyExists("Software\\A"));
}

TEST(Registry, AFullDiskUndoesTheChangeAndKeepsTheHive) {
    testsupport::TempDir dir;
    const QString file = dir.file("registry.reg");
    os::Registry reg(file);
    ASSERT_TRUE(reg.openKey("Software\\MapInfo\\Tools", true));
    reg.writeString("Software\\MapInfo\\Tools", "Title", "Лесные отчеты");
    const QByteArray before = testsupport::readAll(file);
    {
        testsupport::FaultyFileLayer full;
        full.spaceLeft = before.size() / 2;
        EXPECT_THROW(reg.writeString("Software\\MapInfo\\Tools", "Location", "/opt/x"),
                     base::Error);
        EXPECT_FALSE(reg.openKey("Software\\MapInfo\\Tools64", true));
    }
    EXPECT_EQ(testsupport::readAll(file), before);
    EXPECT_FALSE(reg.value("Software\\MapInfo\\Tools", "Location"));
    EXPECT_FALSE(reg.keyExists("Software\\MapInfo\\Tools64"));
    EXPECT_EQ(os::Registry(file).valueNames("Software\\MapInfo\\Tools"), QStringList{"Title"});
}

TEST(Registry, ADamagedFileIsRefusedWithItsLine) {
    testsupport::TempDir dir;
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"not a hive\n", 1},
        {"Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\X]\n", 3},
        {"Windows Registry Editor Version 5.00\n\"Orphan\"=\"x\"\n", 2},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"A\"=dword:zz\n", 3},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\X]\n\"A\"=\"open\n", 3},
    };
    for (const auto& c : cases) {
        testsupport::writeAll(dir.file("bad.reg"), c.text);
        try {
            os::Registry reg(dir.file("bad.reg"));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const base::Error& e) {
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("line %1").arg(c.line)))
                << e.message().toStdString();
        }
    }
}

// A hive holding what the desktop's registry editor exports: a key's default value, hex and
// expandable-text values continued over lines, comments, CR LF line ends, and (as it saves
// them) UTF-16 with a byte-order mark. It is read, and written back as it was, with the one
// value the program adds.
TEST(Registry, TheFormsOfARegistryExportAreReadAndKeptAsTheyAre) {
    const QString before = QString::fromUtf8(
        "Windows Registry Editor Version 5.00\r\n"
        "; exported by hand\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software]\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Vendor]\r\n"
        "@=\"Поставщик\"\r\n"
        "; the next one spans lines\r\n"
        "\"Blob\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
        "  16,17,18\r\n"
        "\"Path\"=hex(2):25,00,41,00,50,00,50,00,44,00,41,00,54,00,41,00,25,00,00,00\r\n"
        "\"Empty\"=hex:\r\n"
        "\"Count\"=dword:0000000a\r\n");
    const QString added = QStringLiteral("\"Added\"=\"новое\"\r\n");
    QStringEncoder le(QStringConverter::Utf16LE);
    const struct {
        const char* what;
        QByteArray bytes;
        QByteArray after;
    } cases[] = {
        {"UTF-8", before.toUtf8(), (before + added).toUtf8()},
        {"UTF-16 with its mark", "\xFF\xFE" + QByteArray(le(before)),
         "\xFF\xFE" + QByteArray(le(before + added))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const QString file = dir.file("registry.reg");
        testsupport::writeAll(file, c.bytes);
        {
            os::Registry reg(file);
            const QString key = "Software\\Vendor";
            EXPECT_EQ(reg.valueNames(key), (QStringList{"", "Blob", "Path", "Empty", "Count"}));
            EXPECT_EQ(reg.value(key, "")->text, "Поставщик");
            EXPECT_EQ(reg.value(key, "Blob")->type, os::Registry::Type::Other);
            EXPECT_EQ(reg.value(key, "Count")->number, 10u);
            reg.writeString(key, "Added", "новое");
        }
        EXPECT_EQ(testsupport::readAll(file), c.after);
    }
}

// An export of the whole hive names the hive's own key, which may hold values.
TEST(Registry, ValuesOfTheHivesOwnKeyAreKept) {
    testsupport::TempDir dir;
    const QString file = dir.file("registry.reg");
    const QByteArray before =
        "Windows Registry Editor Version 5.00\n"
        "\n[HKEY_CURRENT_USER]\n"
        "\"Top\"=\"value\"\n"
        "\n[HKEY_CURRENT_USER\\Software]\n";
    testsupport::writeAll(file, before);
    {
        os::Registry reg(file);
        EXPECT_EQ(reg.value("", "Top")->text, "value");
        ASSERT_TRUE(reg.openKey("Software\\New", true));
    }
    EXPECT_EQ(testsupport::readAll(file), before + "\n[HKEY_CURRENT_USER\\Software\\New]\n");
}

TEST(Registry, WhatIsNotAnExportFormIsStillDamaged) {
    const char* cases[] = {
        "\"A\"=hex:zz\n", "\"A\"=hex:01,02,\\\n  0g\n", "\"A\"=-\n", "@\n", "\"A\"=hex(2\n",
    };
    for (const char* value : cases) {
        testsupport::TempDir dir;
        testsupport::writeAll(dir.file("bad.reg"),
                              QByteArray("Windows Registry Editor Version 5.00\n\n"
                                         "[HKEY_CURRENT_USER\\X]\n") +
                                  value);
        EXPECT_THROW(os::Registry(dir.file("bad.reg")), base::Error) << value;
    }
}

// Held for a run, the hive is written once, when the run says so; until then the file is as
// it was, and a failed write keeps the changes for another try and says why.
TEST(Registry, AHiveHeldForARunIsWrittenOnFlush) {
    testsupport::TempDir dir;
    const QString file = dir.file("registry.reg");
    {
        os::Registry reg(file);
        ASSERT_TRUE(reg.openKey("Software\\A", true));
    }
    const QByteArray before = testsupport::readAll(file);
    os::Registry reg(file, os::Registry::Mode::HeldForRun);
    ASSERT_TRUE(reg.openKey("Software\\A\\B", true));
    reg.writeString("Software\\A\\B", "Title", "T");
    EXPECT_EQ(testsupport::readAll(file), before);
    {
        testsupport::FaultyFileLayer full;
        full.spaceLeft = 10;
        const base::SaveResult failed = reg.flush();
        EXPECT_FALSE(failed.ok());
        EXPECT_TRUE(failed.message().startsWith("Недостаточно места на диске"))
            << failed.message().toStdString();
        EXPECT_EQ(reg.writeProblem(), failed.message());
    }
    EXPECT_EQ(testsupport::readAll(file), before);
    // The run's own lock does not hold up its saves.
    QElapsedTimer saving;
    saving.start();
    ASSERT_TRUE(reg.flush().ok());
    EXPECT_LT(saving.elapsed(), 2000);
    EXPECT_EQ(os::Registry(file).value("Software\\A\\B", "Title")->text, "T");
}

// A value that a full disk keeps from the file says why.
TEST(Registry, AValueAFullDiskKeepsOutSaysWhy) {
    testsupport::TempDir dir;
    const QString file = dir.file("registry.reg");
    os::Registry reg(file);
    ASSERT_TRUE(reg.openKey("Software\\A", true));
    testsupport::FaultyFileLayer full;
    full.spaceLeft = 10;
    try {
        reg.writeString("Software\\A", "Location", "/opt/x");
        ADD_FAILURE() << "no error";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(), QString("Failed to set data for 'Location': Недостаточно места на "
                                       "диске: файл \"%1\" не записан. Прежний файл сохранен без "
                                       "изменений.")
                                   .arg(file));
    }
}

// Values another program or a person wrote, which the program does not set, go back exactly as
// they were written: single backslashes that start no escape, escapes, number forms, names.
TEST(Registry, ValuesTheProgramDoesNotSetAreWrittenBackAsWritten) {
    testsupport::TempDir dir;
    const QString file = dir.file("registry.reg");
    const QByteArray before =
        "Windows Registry Editor Version 5.00\n"
        "\n[HKEY_CURRENT_USER\\Software]\n"
        "\n[HKEY_CURRENT_USER\\Software\\Tool]\n"
        "\"Temp\"=\"C:\\temp\\x\"\n"
        "\"Pattern\"=\"\\d+\\.\\d\"\n"
        "\"Escaped\"=\"C:\\\\Program Files\\\\\\\"q\\\"\"\n"
        "\"Lines\"=\"a\\nb\"\n"
        "\"Count\"=dword:0000000A\n"
        "\"Odd\\qname\"=\"v\"\n";
    testsupport::writeAll(file, before);
    {
        os::Registry reg(file);
        const QString key = "Software\\Tool";
        EXPECT_EQ(reg.value(key, "Temp")->text, "C:\\temp\\x");
        EXPECT_EQ(reg.value(key, "Pattern")->text, "\\d+\\.\\d");
        EXPECT_EQ(reg.value(key, "Escaped")->text, "C:\\Program Files\\\"q\"");
        EXPECT_EQ(reg.value(key, "Lines")->text, "a\nb");
        EXPECT_EQ(reg.value(key, "Count")->number, 10u);
        EXPECT_EQ(reg.valueNames(key).last(), "Odd\\qname");
        reg.writeString(key, "Added", "C:\\new");
    }
    EXPECT_EQ(testsupport::readAll(file), before + "\"Added\"=\"C:\\\\new\"\n");
    {
        // The value the program sets is written in the format's own escapes; its name as read.
        os::Registry reg(file);
        reg.writeString("Software\\Tool", "temp", "D:\\t");
    }
    QByteArray after = before + "\"Added\"=\"C:\\\\new\"\n";
    after.replace("\"Temp\"=\"C:\\temp\\x\"", "\"Temp\"=\"D:\\\\t\"");
    EXPECT_EQ(testsupport::readAll(file), after);
    EXPECT_EQ(os::Registry(file).value("Software\\Tool", "Temp")->text, "D:\\t");
}

// Another program's REGEDIT4 export is in the Windows code page: its letters are read as such
// and it is written back in it; a text that code page cannot hold is refused, the file as it was.
TEST(Registry, ARegedit4ExportIsReadAndWrittenInTheWindowsCodePage) {
    testsupport::TempDir dir;
    const QString file = dir.file("registry.reg");
    const QString before = QString::fromUtf8(
        "REGEDIT4\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software]\r\n"
        "\r\n[HKEY_CURRENT_USER\\Software\\Отчеты]\r\n"
        "\"Name\"=\"Лесхоз\"\r\n");
    QStringEncoder ansi("Windows-1251");
    ASSERT_TRUE(ansi.isValid());
    const QByteArray bytes = ansi(before);
    testsupport::writeAll(file, bytes);
    {
        os::Registry reg(file);
        EXPECT_TRUE(reg.keyExists("Software\\Отчеты"));
        EXPECT_EQ(reg.value("Software\\Отчеты", "Name")->text, "Лесхоз");
        reg.writeString("Software\\Отчеты", "Owner", "Торвален");
    }
    QStringEncoder again("Windows-1251");
    const QByteArray written = again(before + QString::fromUtf8("\"Owner\"=\"Торвален\"\r\n"));
    EXPECT_EQ(testsupport::readAll(file), written);

    os::Registry reg(file);
    try {
        reg.writeString("Software\\Отчеты", "Title", QString::fromUtf8("森林"));
        ADD_FAILURE() << "no error";
    } catch (const base::Error& e) {
        EXPECT_TRUE(e.message().startsWith("Failed to set data for 'Title': "));
        EXPECT_TRUE(e.message().contains("Windows-1251")) << e.message().toStdString();
    }
    EXPECT_FALSE(reg.value("Software\\Отчеты", "Title"));
    EXPECT_EQ(testsupport::readAll(file), written);
}

// A registry file named through a link that names no file yet: the first write makes the file
// the link names, and the link stays a link.
TEST(Registry, ALinkToAFileNotYetMadeCreatesIt) {
    testsupport::TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("dotfiles")));
    const QString link = dir.file("registry.reg");
    ASSERT_TRUE(QFile::link(dir.file("dotfiles/registry.reg"), link));
    for (const auto mode : {os::Registry::Mode::WriteThrough, os::Registry::Mode::HeldForRun}) {
        os::Registry reg(link, mode);
        EXPECT_TRUE(reg.writable());
        ASSERT_TRUE(reg.openKey("Software\\A", true));
        reg.writeString("Software\\A", "Title", "T");
        ASSERT_TRUE(reg.flush().ok());
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(os::Registry(dir.file("dotfiles/registry.reg")).value("Software\\A", "Title")->text,
              "T");
}

}  // namespace

// A link farm: the config folder is a link to "dotfiles/config", and the registry file in it is
// a relative link "../../reg/registry.reg", which the file system takes from the folder the link
// really lies in. The run reads, locks and writes that one file: another program's key stays,
// both links stay links, and nothing is made where the spelled path would lead.
TEST(Registry, ARelativeLinkInALinkedFolderLeadsToTheOneFileItNames) {
    testsupport::TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file("dotfiles/config/forestry")));
    ASSERT_TRUE(QDir().mkpath(dir.file("dotfiles/reg")));
    ASSERT_TRUE(QDir().mkpath(dir.file("home")));
    ASSERT_EQ(
        ::symlink("../dotfiles/config", QFile::encodeName(dir.file("home/.config")).constData()),
        0);
    ASSERT_EQ(
        ::symlink("../../reg/registry.reg",
                  QFile::encodeName(dir.file("dotfiles/config/forestry/registry.reg")).constData()),
        0);
    const QString real = dir.file("dotfiles/reg/registry.reg");
    testsupport::writeAll(real,
                          "Windows Registry Editor Version 5.00\n"
                          "\n[HKEY_CURRENT_USER\\Software\\Other]\n"
                          "\"Kept\"=\"yes\"\n");
    const QString spelled = dir.file("home/.config/forestry/registry.reg");
    for (const auto mode : {os::Registry::Mode::HeldForRun, os::Registry::Mode::WriteThrough}) {
        os::Registry reg(spelled, mode);
        ASSERT_TRUE(reg.keyExists("Software\\Other"));
        ASSERT_TRUE(reg.openKey("Software\\Mine", true));
        reg.writeString("Software\\Mine", "Title", "T");
        ASSERT_TRUE(reg.flush().ok());
    }
    const os::Registry reg(real);
    EXPECT_EQ(reg.value("Software\\Other", "Kept")->text, "yes");
    EXPECT_EQ(reg.value("Software\\Mine", "Title")->text, "T");
    EXPECT_TRUE(QFileInfo(dir.file("home/.config")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.file("dotfiles/config/forestry/registry.reg")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(dir.file("home/reg")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("reg")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("dotfiles/reg/.registry.reg.lock")));
}

namespace {

// Held for a run, a REGEDIT4 hive in the Windows code page refuses a text it cannot hold at once,
// naming the text, and keeps nothing of it; what was written before and after is stored on flush,
// each text exactly as it was written.
TEST(Registry, AHeldHiveRefusesATextItsCodePageCannotHoldAtOnce) {
    testsupport::TempDir dir;
    const QString file = dir.file("registry.reg");
    QStringEncoder ansi("Windows-1251");
    testsupport::writeAll(file,
                          ansi(QString::fromUtf8("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software]"
                                                 "\r\n\"Имя\"=\"Лесхоз\"\r\n")));
    const QString why = QStringLiteral(
        "в файле реестра \"%1\" (кодировка Windows-1251) нет знаков для текста \"%2\"");
    {
        os::Registry reg(file, os::Registry::Mode::HeldForRun);
        ASSERT_TRUE(reg.openKey("Software\\A", true));
        reg.writeString("Software\\A", "Title", "Отчеты");
        const struct {
            const char* name;
            const char* text;
        } refused[] = {{"Title", "Қазақ атауы"}, {"Description", "Лес 🌲"}, {"Ключ森", "x"}};
        for (const auto& c : refused) {
            SCOPED_TRACE(c.text);
            try {
                reg.writeString("Software\\A", QString::fromUtf8(c.name),
                                QString::fromUtf8(c.text));
                ADD_FAILURE() << "no error";
            } catch (const base::Error& e) {
                const QString text =
                    QString::fromUtf8(c.text == std::string_view("x") ? c.name : c.text);
                EXPECT_EQ(
                    e.message(),
                    QStringLiteral("Failed to set data for '%1': ").arg(QString::fromUtf8(c.name)) +
                        why.arg(file, text));
            }
        }
        EXPECT_FALSE(reg.openKey("Software\\A\\森林", true));
        EXPECT_EQ(reg.writeProblem(), why.arg(file, QString::fromUtf8("森林")));
        EXPECT_FALSE(reg.keyExists("Software\\A\\森林"));
        ASSERT_TRUE(reg.openKey("Software\\B", true));
        reg.writeString("Software\\B", "Owner", "Торвален");
        const base::SaveResult saved = reg.flush();
        ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    }
    const os::Registry reg(file);
    EXPECT_EQ(reg.valueNames("Software\\A"), QStringList{"Title"});
    EXPECT_EQ(reg.value("Software\\A", "Title")->text, "Отчеты");
    EXPECT_EQ(reg.value("Software\\B", "Owner")->text, "Торвален");
    EXPECT_EQ(reg.value("Software", "Имя")->text, "Лесхоз");
    EXPECT_FALSE(testsupport::readAll(file).contains('?'));
}

}  // namespace

namespace {

// Keys are found by their case-folded names: exactly the names that match without regard to
// case reach the same key, in every script the desktop's names come in.
TEST(Registry, AKeyIsFoundByEveryNameThatMatchesItWithoutRegardToCase) {
    const struct {
        const char* created;
        const char* asked;
    } cases[] = {
        {"Alpha", "ALPHA"},   {"Ключ", "кЛЮЧ"}, {"Ёлка", "ёЛКА"}, {"Straße", "STRASSE"},
        {"Straße", "STRAßE"}, {"ς", "Σ"},       {"σ", "ς"},       {"\u212A", "k"},
        {"İ", "i"},           {"ı", "I"},       {"🌲a", "🌲A"},     {"𐐀", "𐐨"},
        {"Tools", "Tools "},  {"x", "ｘ"},
    };
    for (const auto& c : cases) {
        const QString created = QString::fromUtf8(c.created);
        const QString asked = QString::fromUtf8(c.asked);
        SCOPED_TRACE(c.created + std::string(" / ") + c.asked);
        testsupport::TempDir dir;
        os::Registry reg(dir.file("registry.reg"));
        ASSERT_TRUE(reg.openKey("Software\\" + created, true));
        const bool same = created.compare(asked, Qt::CaseInsensitive) == 0;
        EXPECT_EQ(reg.keyExists("Software\\" + asked), same);
        ASSERT_TRUE(reg.openKey("Software\\" + asked, true));
        EXPECT_EQ(reg.subKeyNames("Software").size(), same ? 1 : 2);
    }
}

// One key of 25,000 subkeys (a 9 MB file, as an exported HKEY_CURRENT_USER grows), in the order
// another program wrote them: read, enumerated in order, changed and written again in seconds.
TEST(Registry, AKeyOfTwentyFiveThousandSubkeysIsReadAndWrittenInSeconds) {
    constexpr int kSubkeys = 25000;
    testsupport::TempDir dir;
    const QString file = dir.file("registry.reg");
    std::vector<int> order(kSubkeys);
    for (int i = 0; i < kSubkeys; ++i) {
        order[i] = (i * 7919) % kSubkeys;  // every number once, out of order
    }
    QByteArray text =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n";
    for (const int i : order) {
        const QByteArray name = "Doc." + QByteArray::number(i).rightJustified(5, '0');
        text += "\r\n[HKEY_CURRENT_USER\\Software\\Classes\\" + name + "]\r\n@=\"Документ " +
                QByteArray::number(i) +
                "\"\r\n\"FriendlyTypeName\"=\"@C:\\\\Program Files\\\\Forestry\\\\forestry.dll,"
                "-101\"\r\n\"Content Type\"=\"application/x-forestry-document\"\r\n"
                "\"EditFlags\"=dword:00010000\r\n\"Shell\"=hex:01,02,03,04,05,06,07,08,09,0a,0b,"
                "0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n  16,17,18,19,1a,1b,1c,1d,1e,1f,20\r\n";
    }
    ASSERT_GT(text.size(), 8 * 1000 * 1000);
    testsupport::writeAll(file, text);
    // The work itself, in CPU time of this thread: a busy machine does not weigh on it.
    const auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double start = cpuSeconds();
    {
        os::Registry reg(file);
        const QStringList names = reg.subKeyNames("Software\\Classes");
        ASSERT_EQ(names.size(), kSubkeys);
        EXPECT_EQ(names.first(), "Doc.00000");
        EXPECT_EQ(names.last(), "Doc.24999");
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
        for (int i = 0; i < kSubkeys; i += 97) {
            ASSERT_TRUE(reg.keyExists("SOFTWARE\\classes\\doc." +
                                      QString::number(i).rightJustified(5, u'0')));
        }
        reg.writeString("Software\\Classes\\Doc.12345", "Seen", "yes");
    }
    const os::Registry again(file);
    EXPECT_EQ(again.value("Software\\Classes\\doc.12345", "Seen")->text, "yes");
    EXPECT_EQ(again.subKeyNames("Software\\Classes").size(), kSubkeys);
    // Each key was found among its siblings one by one: many minutes under the sanitizers.
    // Found by their folded names, the keys take well under a second in a release build and a
    // quarter of a minute here.
    EXPECT_LT(cpuSeconds() - start, 60.0);
}

}  // namespace
