#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QString screenConfig = giveOffscreenADesktopScreen();
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (!screenConfig.isEmpty()) {
        QFile::remove(screenConfig);
    }
    return result;
}
