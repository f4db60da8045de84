#pragma once

#include <QIcon>

namespace dialogs {

// The small glyphs of the dialogs' tool buttons, drawn here so that they look the same on every
// desktop theme.
enum class Glyph { Add, Edit, Delete, Load, Clear };
QIcon glyph(Glyph kind);

}  // namespace dialogs
