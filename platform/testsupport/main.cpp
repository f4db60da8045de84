#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QString screenConfig = giveOffscreenADesktopScreen();
    // Saves written in place keep their recovery copies in the user's state folder: the tests'
    // go to one of the run's own, never into the home of whoever runs them.
    const QTemporaryDir stateFolder(
        QDir::temp().filePath(QStringLiteral("forestry-test-state-XXXXXX")));
    if (stateFolder.isValid()) {
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder.path()));
    }
    OwnWorkingFolder working;
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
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
