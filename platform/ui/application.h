#pragma once

#include <QtGlobal>
#include <cstdint>

class QWidget;
class QWindow;

namespace ui {

// The library has no main loop of its own: on the first export that needs windows it creates
// the QApplication when the host has none, and reuses the host's otherwise. The created
// object lives until the library is unloaded and never quits by itself when its last window
// closes (that would end every later modal loop at once).
void ensureApplication();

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

// Makes a top-level window of the library belong to the host window `handle` (0: the
// application object's host window): a dialog child of the host's widget when the host lives
// in this process, otherwise a window transient for the host's native window where possible.
// REQUIRES: dialog is a window (no parent, or created with Qt::Dialog/Qt::Window).
void attachToHost(QWidget* dialog, std::uintptr_t handle = 0);

// Makes the host window the active window again, after a dialog has closed.
void reactivateHost(std::uintptr_t handle = 0);

}  // namespace ui
