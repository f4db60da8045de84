#pragma once

// Copies recorded from the office programs people paste from, replayed through the tests'
// clipboard: what LibreOffice 7.4 put on the clipboard for a table copied in Writer (every cell
// on its own line of the plain text, the table itself as HTML) and for a range copied in Calc
// (TAB-separated text, the range as HTML).

#include <QFile>
#include <QString>

#include "platform/ui/testing/fake_services.h"

namespace forestrytest {

// The recorded copies under core/forms/tests/fixtures/.
inline constexpr char kWriterTable[] = "writer_table";  // two rows of the cutting areas' columns
inline constexpr char kCalcRange[] = "calc_range";      // two lines of the use report's section I
// Three lines of the first columns of the use report's section I drawn with merged cells: the
// forestry one cell over all three rows, the quarter one over the first two, the two areas of
// the third line one cell. Made by LibreOffice 7.4 from the same table in Writer and in Calc,
// through the export filters its clipboard uses (Writer's HTML leaves the covered places out
// and its text gives them as empty lines; Calc's text gives them as empty cells).
inline constexpr char kWriterMergedTable[] = "writer_merged_table";
inline constexpr char kCalcMergedRange[] = "calc_merged_range";

inline QString recordedClipboardPart(const char* name, const char* suffix) {
    QFile file(QStringLiteral(FORESTRY_SOURCE_DIR "core/forms/tests/fixtures/%1.%2")
                   .arg(QLatin1String(name), QLatin1String(suffix)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Puts the recorded copy name on the fake clipboard, its text and its HTML.
inline void replayClipboard(ui::testing::FakeServices& fake, const char* name) {
    fake.clipboard = recordedClipboardPart(name, "txt");
    fake.clipboardHtml = recordedClipboardPart(name, "html");
}

}  // namespace forestrytest
