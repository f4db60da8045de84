#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>
#include <cstdint>

class QFont;
class QWidget;
class QWindow;

namespace ui {

// The library has no main loop of its own: when an export needs windows it creates the
// QApplication if the host has none, and reuses the host's otherwise. The created object never
// quits by itself when its last window closes (that would end every later modal loop at once),
// carries Qt's own Russian texts (buttons of message boxes, file and printer dialogs) and
// leaves the process locale as the host had it (Qt sets it from the environment).
//
// Inside an ExportCall the created object lives until that call returns: a host that is not a
// Qt program then holds no Qt state of ours between calls, so its process ends normally whether
// or not it unloads the library (an application object left for the exit handlers would outlive
// the Qt state it needs). Created outside any call, it lives until the library is unloaded.
void ensureApplication();

// Whether the application object in use is the one the library created.
bool ownsApplication();

// Loads Qt's own Russian translations into the application object (a program of ours that
// makes its own QApplication calls it too). Returns whether they were found.
bool installQtTranslations();

// The font of the library's windows: an 8-point sans-serif face of the width the dialogs were
// laid out for (grid column widths are pixels of such a font). The application object the
// library makes, and forestry-host's, use it; a Qt host keeps its own.
QFont uiFont();

// The first of the faces that is installed, else the default face's family. The choice never
// changes the application's or the host's own font settings (no substitutions are added).
QString installedFace(const QStringList& faces);

// The face of the library's dialogs, chosen the way uiFont chooses: Tahoma, at 12 pixels, where
// it is installed; else the installed face closest to Tahoma's widths (the design widths of
// the dialogs' columns and labels are Tahoma's): Liberation Sans Narrow, then Arial Narrow,
// then the faces of Arial's widths.
QFont dialogFont();

// The span of one export call, on the host's calling thread: the host's process locale is the
// same when the call returns as when it began, and an application object created during the
// call is torn down before it returns. Calls may nest (an export used by another).
class ExportCall {
  public:
    ExportCall();
    ~ExportCall();
    ExportCall(const ExportCall&) = delete;
    ExportCall& operator=(const ExportCall&) = delete;

  private:
    QByteArray locale_;
};

// The host window passed to an export, as the owner of the library's windows: the host's own
// QWidget when it lives in this process, otherwise nullptr (the handle is then only used as a
// transient parent where the windowing system allows).
QWidget* hostWidget(std::uintptr_t handle);

// The owner window of the application object: every dialog export sets it first, and it stays
// set after the export returns. 0 means none.
void setHostWindow(std::uintptr_t handle);
std::uintptr_t hostWindow();

// The native window standing for a host handle that is not a widget of this process, or
// nullptr when there is none or the windowing system has no foreign windows. Kept for as long
// as the handle stays the host window.
QWindow* foreignHostWindow(std::uintptr_t handle);

// Makes the host window `handle` (0: the application object's host window) the owner window of
// a top-level window of the library: the dialog's window is made transient for the host's
// window (its QWindow when the host lives in this process, else its native window where the
// windowing system allows). The dialog never becomes a Qt child of the host: it stays its
// caller's, so a host that deletes its window while the dialog runs takes no dialog with it.
// A dialog that has a parent of its own keeps it.
// REQUIRES: dialog is a window (no parent, or created with Qt::Dialog/Qt::Window).
void attachToHost(QWidget* dialog, std::uintptr_t handle = 0);

// Makes the host window the active window again, after a dialog has closed.
void reactivateHost(std::uintptr_t handle = 0);

}  // namespace ui
