/*
 * Starts a Qt host for the forestry library: it parses the command line, loads the library file
 * and builds the app, project and templates folders handed to HostWindow. Given an export name, it
 * runs only that export through the shown window, prints any non-empty result and returns 0.
 * Without one, it starts the window's work and the event loop. A library that fails to load, or an
 * export it lacks, ends the program with status 2.
 */
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>

#include "host/host_window.h"
#include "platform/ui/application.h"

namespace {

// Makes a folder absolute and ending in '/', so later code can append file names directly; "proj"
// run from "/home/u" becomes "/home/u/proj/".
QString folderArg(const QString& value) {
    QString dir = QFileInfo(value).absoluteFilePath();
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("forestry-host"));
    // The library's windows run in this application object: Qt's own buttons and dialogs speak
    // Russian, as the library's own texts do.
    ui::installQtTranslations();
    QApplication::setFont(ui::uiFont());
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Вызывает функции библиотеки forestry так, как это делает картографическая программа."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("EXPORT"),
        QStringLiteral("Имя функции библиотеки для вызова (необязательно)."));
    QCommandLineOption appOpt(QStringLiteral("app"), QStringLiteral("Папка программы."),
                              QStringLiteral("DIR"), QStringLiteral(FORESTRY_DEFAULT_APP_DIR));
    QCommandLineOption projectOpt(QStringLiteral("project"), QStringLiteral("Папка проекта."),
                                  QStringLiteral("DIR"), QDir::currentPath());
    QCommandLineOption libOpt(QStringLiteral("library"), QStringLiteral("Файл библиотеки."),
                              QStringLiteral("FILE"), QStringLiteral(FORESTRY_DEFAULT_LIBRARY));
    parser.addOption(appOpt);
    parser.addOption(projectOpt);
    parser.addOption(libOpt);
    parser.process(app);

    ForestryLibrary library;
    if (!library.load(parser.value(libOpt))) {
        std::fprintf(stderr, "%s\n", library.error().toLocal8Bit().constData());
        return 2;
    }
    ForestryLibrary::Folders folders;
    folders.app = folderArg(parser.value(appOpt));
    folders.project = folderArg(parser.value(projectOpt));
    // Appends to the app folder, so it needs the trailing '/' that folderArg guarantees.
    folders.templates = folders.app + QStringLiteral("template/");

    HostWindow window(library, folders);
    const QStringList positional = parser.positionalArguments();
    if (!positional.isEmpty()) {
        const QByteArray name = positional.first().toLatin1();
        // Checked before running, so an unknown name exits with status 2 and never reaches run().
        if (!library.has(name.constData())) {
            std::fprintf(stderr, "no such export: %s\n", name.constData());
            return 2;
        }
        window.show();
        const QString result = window.run(name.constData());
        if (!result.isEmpty()) {
            std::printf("%s\n", result.toLocal8Bit().constData());
        }
        return 0;
    }
    window.show();
    // The event loop is entered only on this path; the single-export path returns without it.
    window.startWork();
    return app.exec();
}
