/*
 * Reads a catalogue CSV file into a header and data rows. parseCsv is a single-pass state machine
 * over a field buffer, the current row and a quoted flag. readCsvFile feeds it the whole file,
 * then drops blank lines and fits each row to the header width. normaliseSpace tidies each field
 * as the loaders read it.
 */
#include "data/tools/csv.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dbbuild {

std::vector<CsvRow> parseCsv(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string field;
    bool quoted = false;
    // Set once a character outside quotes is seen, so text that ends without a line break still
    // yields its last row, while a trailing line break adds no empty row.
    bool rowStarted = false;
    size_t i = 0;
    auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
    };
    auto endRow = [&] {
        endField();
        rows.push_back(std::move(row));
        row.clear();
        rowStarted = false;
    };
    while (i < text.size()) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    i += 2;
                    continue;
                }
                quoted = false;
            } else {
                field += c;
            }
            ++i;
            continue;
        }
        rowStarted = true;
        // A quote opens quoting even in the middle of a field: ab"c,d"e reads as the single field
        // abc,de.
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            endField();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            endRow();
            ++i;
        } else if (c == '\n') {
            endRow();
        } else {
            field += c;
        }
        ++i;
    }
    if (quoted) {
        throw std::runtime_error("unterminated quoted field");
    }
    if (rowStarted) {
        endRow();
    }
    return rows;
}

size_t CsvTable::column(std::string_view name) const {
    for (size_t i = 0; i < header.size(); ++i) {
        if (header[i] == name) {
            return i;
        }
    }
    throw std::runtime_error("no column " + std::string(name));
}

CsvTable readCsvFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::vector<CsvRow> rows;
    try {
        rows = parseCsv(buffer.str());
    } catch (const std::exception& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    CsvTable table;
    if (rows.empty()) {
        return table;
    }
    table.header = std::move(rows.front());
    for (size_t i = 1; i < rows.size(); ++i) {
        CsvRow& r = rows[i];
        // A blank line parses as a single empty field.
        if (r.size() == 1 && r[0].empty()) {
            continue;  // blank line
        }
        // resize pads short rows with empty fields and drops any fields beyond the header.
        r.resize(table.header.size());
        table.rows.push_back(std::move(r));
    }
    return table;
}

std::string normaliseSpace(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = true;
            continue;
        }
        // A blank is written only before a following non-blank character, which also trims both
        // ends: "  a \n b " -> "a b".
        if (blank && !out.empty()) {
            out += ' ';
        }
        blank = false;
        out += c;
    }
    return out;
}

}  // namespace dbbuild
