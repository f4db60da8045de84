// The library as the host sees it: loaded with dlopen, called through its C names.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>

namespace {

// Owns one dlopen handle of the built library. RTLD_NOW resolves every symbol at load, so a
// missing one fails here rather than at the first call. RTLD_LOCAL keeps its symbols out of later
// lookups. When dlopen fails, the handle is null, loaded() is false and dlerror() says why.
class Library {
  public:
    Library() : handle_(dlopen(FORESTRY_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle_ != nullptr) {
            dlclose(handle_);
        }
    }
    bool loaded() const { return handle_ != nullptr; }
    template <typename Fn>
    Fn* symbol(const char* name) const {
        // Gives null when the library does not define the name, so callers assert non-null before
        // calling through the pointer.
        return reinterpret_cast<Fn*>(dlsym(handle_, name));
    }

  private:
    void* handle_;
};

using WriteLogExFn = void(const char*, std::int32_t, const char*);
using MakeDirFn = std::uint8_t(const char*);
using CreateLogFileFn = void(std::uintptr_t, const char*, std::int32_t, const char*);

// The library gives Qt pointers into itself (its registered types, among others) that outlive a
// dlclose; a host that closes it and opens it again must get the same, still mapped, library.
TEST(Abi, ClosingTheLibraryLeavesItLoaded) {
    {
        const Library first;
        ASSERT_TRUE(first.loaded()) << dlerror();
    }
    // RTLD_NOLOAD returns a handle only if the library is still mapped and never loads it again.
    // The handle it gives counts as a reference, so it is closed once more.
    void* still = dlopen(FORESTRY_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(still, nullptr) << "the library was unloaded by dlclose";
    if (still != nullptr) {
        dlclose(still);
    }
}

TEST(Abi, OnlyTheExportsAreVisible) {
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                    QString::fromUtf8(FORESTRY_LIBRARY)});
    // Waits at most 30 seconds for nm; a hang fails the test instead of blocking it.
    ASSERT_TRUE(nm.waitForFinished(30000));
    QSet<QString> found;
    for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
        // nm prints "address type name" for each defined symbol. Only three-field lines are kept,
        // so blank and odd lines drop out and the third field is the name.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 3) {
            found.insert(QString::fromLatin1(parts[2]));
        }
    }
    // Symbols the linker itself defines in every shared object.
    for (const char* linker : {"__bss_start", "_edata", "_end", "_init", "_fini"}) {
        found.remove(QString::fromLatin1(linker));
    }
    // The host binds these names; the list is written here, not taken from the build.
    const QSet<QString> exports = {
        QStringLiteral("DeclarationDialog"),
        QStringLiteral("UsageReportDialog"),
        QStringLiteral("TaxDescCuttingDialog"),
        QStringLiteral("ReproductionDialog"),
        QStringLiteral("DevelopmentProjectDialog"),
        QStringLiteral("FireSecurityDialog"),
        QStringLiteral("ProtectionDialog"),
        QStringLiteral("SettingsDialog"),
        QStringLiteral("OpenAboutDialog"),
        QStringLiteral("CreateLayersDialog"),
        QStringLiteral("CheckDbVersion"),
        QStringLiteral("UpdateDatabase"),
        QStringLiteral("CreateLogFile"),
        QStringLiteral("WriteLogEx"),
        QStringLiteral("MakeDir"),
    };
    // A QSet silently merges a duplicated literal, so the count guards the hand-written list
    // against a repeat or a lost entry.
    ASSERT_EQ(exports.size(), 15);
    EXPECT_EQ(found, exports);
    // The version script the build makes from the library's list names the same set.
    QFile list(QStringLiteral(FORESTRY_EXPORTS_LIST));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    QSet<QString> listed;
    // One name per line; blank lines, such as the one left by a final newline, are skipped.
    for (const QByteArray& name : list.readAll().split('\n')) {
        if (!name.trimmed().isEmpty()) {
            listed.insert(QString::fromLatin1(name.trimmed()));
        }
    }
    EXPECT_EQ(listed, exports);
}

TEST(Abi, WriteLogExAndMakeDir) {
    Library lib;
    ASSERT_TRUE(lib.loaded()) << dlerror();
    auto* writeLogEx = lib.symbol<WriteLogExFn>("WriteLogEx");
    auto* makeDir = lib.symbol<MakeDirFn>("MakeDir");
    ASSERT_NE(writeLogEx, nullptr);
    ASSERT_NE(makeDir, nullptr);

    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path() + "/");
    // The log is appended to, never created.
    writeLogEx(folder.constData(), 16, "not written");
    EXPECT_FALSE(QFile::exists(dir.path() + "/log_forestry.txt"));
    {
        QFile log(dir.path() + "/log_forestry.txt");
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    }
    // Of these four calls only two leave a line: this one and a second whose message part is empty
    // after the closing bracket. Lines end with "\r\n".
    writeLogEx(folder.constData(), 16, "from the host");
    writeLogEx(folder.constData(), 3, "nothing");
    writeLogEx(nullptr, 16, "no folder");
    writeLogEx(folder.constData(), 16, nullptr);
    QFile log(dir.path() + "/log_forestry.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // Two lines give three parts, because the final "\n" leaves an empty part after it.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith("] from the host\r"));
    EXPECT_TRUE(lines[1].endsWith("] \r"));

    const QByteArray fresh = QFile::encodeName(dir.path() + "/fresh");
    const QByteArray orphan = QFile::encodeName(dir.path() + "/missing/child");
    // Returns 1 both when it creates the folder and when the folder already exists, as the repeat
    // below shows; it returns 0 for a missing parent, null or an empty path.
    EXPECT_EQ(makeDir(fresh.constData()), 1);
    EXPECT_TRUE(QDir(dir.path() + "/fresh").exists());
    EXPECT_EQ(makeDir(fresh.constData()), 1);
    EXPECT_EQ(makeDir(orphan.constData()), 0);
    EXPECT_EQ(makeDir(nullptr), 0);
    EXPECT_EQ(makeDir(""), 0);
}

TEST(Abi, CreateLogFileStartsTheLogAndRepairsTheSettings) {
    Library lib;
    ASSERT_TRUE(lib.loaded()) << dlerror();
    auto* createLogFile = lib.symbol<CreateLogFileFn>("CreateLogFile");
    ASSERT_NE(createLogFile, nullptr);
    QTemporaryDir dir;
    const QString app = dir.path() + "/";
    {
        QFile cfg(app + "forestry.cfg");
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write(
            "<forestDeclaration><settings><win_scale>120</win_scale></settings></"
            "forestDeclaration>");
    }
    const QByteArray folder = QFile::encodeName(app);
    // The first argument is a pointer-sized integer, here zero.
    createLogFile(0, folder.constData(), 16, "Start of work");
    QFile log(app + "log_forestry.txt");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // Three log lines plus the empty part after the last newline.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith("] Start of work\r"));
    EXPECT_TRUE(
        lines[1].endsWith(("] Проверка файла конфигурации - " + app + "forestry.cfg\r").toUtf8()));
    EXPECT_TRUE(lines[2].endsWith("] Проверка версии программы - \r"));
    QFile cfg(app + "forestry.cfg");
    ASSERT_TRUE(cfg.open(QIODevice::ReadOnly));
    const QByteArray repaired = cfg.readAll();
    // Repair keeps the win_scale value that was there and adds the fmProtection entry with its
    // default bounds.
    EXPECT_TRUE(repaired.contains("<win_scale>120</win_scale>"));
    EXPECT_TRUE(
        repaired.contains("<fmProtection left=\"0\" top=\"0\" right=\"1000\" bottom=\"800\"/>"));

    // Null arguments count as empty: nothing is written, nothing fails; neither is anything
    // written into the folder the process runs in.
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    // Makes an empty folder the current one, so any relative write made for a null or empty folder
    // would show up there.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    createLogFile(0, nullptr, 16, nullptr);
    createLogFile(0, "", 16, "Start of work");
    EXPECT_TRUE(QDir(work.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    // Restores the earlier current folder so later tests run where they started.
    ASSERT_TRUE(QDir::setCurrent(before));
}

}  // namespace
