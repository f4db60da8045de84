#pragma once

#include <QIcon>

namespace forms {

// The glyphs of the row commands on the dialogs' toolbar, drawn here so that they look the same
// on every desktop theme. The toolbar shows them alone; the command's caption is its hint.
enum class CommandGlyph {
    AddRow,
    EditRow,
    DeleteRow,
    ClearCell,
    CloneRow,
    AddRows,
    CommitRow,
    RefreshTable,
    FromDictionary,
    ToDictionary,
};
QIcon commandGlyph(CommandGlyph kind);

}  // namespace forms
