/*
 * Builds the host's main window with one menu action per library export, and runs exports either
 * when the user picks them or at start of work. Every run passes this window's native id, the
 * folders and a fixed start-of-work message to ForestryLibrary::call.
 */
#include "host/host_window.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QVBoxLayout>

HostWindow::HostWindow(ForestryLibrary& library, ForestryLibrary::Folders folders)
    : library_(library), folders_(std::move(folders)) {
    setWindowTitle(QStringLiteral("Лесные документы — %1").arg(folders_.project));
    QMenu* documents = menuBar()->addMenu(QStringLiteral("&Документы"));
    QMenu* service = menuBar()->addMenu(QStringLiteral("&Сервис"));
    for (const ForestryLibrary::Export& e : ForestryLibrary::exports()) {
        // Dialog exports go under Documents; all other shapes go under Service.
        QMenu* menu = e.shape == ForestryLibrary::Shape::Dialog ? documents : service;
        QAction* action = menu->addAction(QString::fromUtf8(e.title));
        action->setObjectName(QString::fromLatin1(e.name));
        // An export that the loaded library lacks stays in the menu but is disabled.
        action->setEnabled(library_.has(e.name));
        const char* name = e.name;
        // name points into the static exports list, which lives for the whole program.
        connect(action, &QAction::triggered, this, [this, name] {
            const QString result = run(name);
            if (!result.isEmpty()) {
                statusBar()->showMessage(
                    QStringLiteral("%1: %2").arg(QString::fromLatin1(name), result));
            }
        });
    }
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    status_ = new QLabel(central);
    status_->setText(QStringLiteral("Папка программы: %1\nПапка проекта: %2")
                         .arg(folders_.app, folders_.project));
    status_->setAlignment(Qt::AlignCenter);
    layout->addWidget(status_);
    setCentralWidget(central);
    resize(900, 600);
}

QString HostWindow::run(const char* exportName) {
    return library_.call(exportName, static_cast<std::uintptr_t>(winId()), folders_,
                         QStringLiteral("Начало работы"));
}

void HostWindow::startWork() {
    run("CreateLogFile");
    // UpdateDatabase runs only when CheckDbVersion exists and returns nonzero, which call turns
    // into "true".
    if (library_.has("CheckDbVersion") && run("CheckDbVersion") == QLatin1String("true")) {
        run("UpdateDatabase");
    }
}
