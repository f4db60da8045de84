// Reading the agency's catalogue files: comma-separated UTF-8 text with a header row,
// fields quoted with '"' when they hold commas, quotes ("" inside) or line breaks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dbbuild {

using CsvRow = std::vector<std::string>;

// Splits the whole text into rows of fields. A leading UTF-8 byte order mark is skipped, CRLF
// and LF both end a row, an empty last line is not a row. Throws std::runtime_error on a quote
// that is never closed.
std::vector<CsvRow> parseCsv(std::string_view text);

// A catalogue file: its header names and the data rows, each padded to the header's width.
struct CsvTable {
    std::vector<std::string> header;
    std::vector<CsvRow> rows;

    // Index of the named column; throws std::runtime_error when the header lacks it.
    size_t column(std::string_view name) const;
};

CsvTable readCsvFile(const std::string& path);

// Collapses runs of blanks, tabs and line breaks into one blank and trims both ends: the
// catalogues break long names over several lines.
std::string normaliseSpace(std::string_view text);

}  // namespace dbbuild
