#pragma once

#include <QLabel>
#include <QMainWindow>

#include "host/library.h"

// The host's main window: a menu entry per export of the library, a status line with the
// folders in use. Its window id is the handle every export receives.
class HostWindow : public QMainWindow {
    Q_OBJECT
  public:
    HostWindow(ForestryLibrary& library, ForestryLibrary::Folders folders);

    // What a map host does when it starts work on a project: start the log, then create or
    // upgrade the project database when the library says it is missing or old.
    void startWork();
    QString run(const char* exportName);

  private:
    ForestryLibrary& library_;
    ForestryLibrary::Folders folders_;
    QLabel* status_;
};
