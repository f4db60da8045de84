#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// Windows are fitted into the screen they open on; Qt's offscreen screen is 800 × 600, smaller
// than the dialogs' own sizes. The tests see a desktop monitor instead, unless they asked for
// a screen of their own ("offscreen:configfile=…").
// Returns the configuration file written, to be removed at the end.
QString giveOffscreenADesktopScreen() {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen") {
        return QString();
    }
    const QString config =
        QDir::temp().filePath(QStringLiteral("forestry-test-screen-%1.json").arg(::getpid()));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return QString();
    }
    file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920,
                   "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    return config;
}

// Every test writes under temporary folders of its own. The binary runs in a working folder
// of its own too, so that a file written relative to the working folder (a settings file of an
// empty application folder) neither lands among the build's files nor is read by another
// binary running beside it. What a run leaves there is named, and fails the run.
class OwnWorkingFolder {
  public:
    OwnWorkingFolder() : before_(QDir::currentPath()) {
        // A folder named relative to where the run was started stays where it was meant.
        const QByteArray shots = qgetenv("FORESTRY_SCREENSHOTS");
        if (!shots.isEmpty()) {
            qputenv("FORESTRY_SCREENSHOTS",
                    QFile::encodeName(QDir(before_).absoluteFilePath(QFile::decodeName(shots))) +
                        (shots.endsWith('/') ? "/" : ""));
        }
        if (folder_.isValid()) {
            QDir::setCurrent(folder_.path());
        }
    }
    OwnWorkingFolder(const OwnWorkingFolder&) = delete;
    OwnWorkingFolder& operator=(const OwnWorkingFolder&) = delete;

    // False, with the names, when the run left something in the working folder.
    bool leftClean() {
        if (!folder_.isValid()) {
            return true;
        }
        const QStringList left =
            QDir(folder_.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        QDir::setCurrent(before_);
        if (left.isEmpty()) {
            return true;
        }
        std::fprintf(stderr, "The tests left files in the working folder: %s\n",
                     left.join(QStringLiteral(", ")).toLocal8Bit().constData());
        return false;
    }

  private:
    QString before_;
    QTemporaryDir folder_{QDir::temp().filePath(QStringLiteral("forestry-test-cwd-XXXXXX"))};
};

// A key a test clicks with a modifier (Ctrl+C on a grid) leaves the application taking the
// modifier for held: its last key event, the modifier's own release, still carried it. A
// selection the next test makes would then be read as made with Ctrl held. Every test ends
// with no key held.
class NoKeyHeldAfterATest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
            QWidget receiver;
            QTest::keyRelease(&receiver, Qt::Key_Shift);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QString screenConfig = giveOffscreenADesktopScreen();
    // Saves written in place and exports keep their own state in the user's state folder: the
    // tests' goes to one of the run's own, never into the home of whoever runs them. A test
    // program a test runs again as a child (to kill it, or as another user) keeps the state
    // folder it was given, so that what the child leaves there the parent finds.
    std::unique_ptr<QTemporaryDir> stateFolder;
    if (!qEnvironmentVariableIsSet("FORESTRY_TEST_STATE")) {
        stateFolder = std::make_unique<QTemporaryDir>(
            QDir::temp().filePath(QStringLiteral("forestry-test-state-XXXXXX")));
        if (stateFolder->isValid()) {
            qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder->path()));
            qputenv("FORESTRY_TEST_STATE", QFile::encodeName(stateFolder->path()));
        }
    }
    OwnWorkingFolder working;
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        ::testing::UnitTest::GetInstance()->listeners().Append(new NoKeyHeldAfterATest);
        result = RUN_ALL_TESTS();
    }
    if (!working.leftClean() && result == 0) {
        result = 1;
    }
    if (!screenConfig.isEmpty()) {
        QFile::remove(screenConfig);
    }
    return result;
}
