#pragma once

#include <QtGlobal>
#include <cstdint>

class QWidget;

namespace ui {

// The library has no main loop of its own: on the first export that needs windows it creates
// the QApplication when the host has none, and reuses the host's otherwise. The created
// object lives until the library is unloaded.
void ensureApplication();

// The host window passed to an export, as the owner of the library's windows: the host's own
// QWidget when it lives in this process, otherwise nullptr (the handle is then only used as a
// transient parent where the windowing system allows).
QWidget* hostWidget(std::uintptr_t handle);

}  // namespace ui
