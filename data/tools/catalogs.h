// Loading the agency's catalogue lists into the template's dictionaries.
#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace dbbuild {

struct CatalogLoad {
    std::vector<std::string> files;  // the catalogue files loaded
    std::vector<std::string> notes;  // rows left out, one line per file
};

// Replaces the seed rows of every dictionary whose catalogue file is present in `dir` with the
// catalogue's rows; dictionaries without a file keep their seed rows. A row without a name is
// left out (and noted). Throws std::runtime_error on a malformed file or a duplicate code.
// REQUIRES: the schema is in place and a transaction is open on `db`.
CatalogLoad loadCatalogs(sqlite3* db, const std::string& dir);

// The catalogue files loadCatalogs reads that `dir` lacks (all of them when `dir` does not
// exist), in the order it reads them. The delivered template is built from every list, so that
// a list lost from the folder fails the build instead of leaving its dictionary to the seeds.
std::vector<std::string> missingCatalogs(const std::string& dir);

// Code forms the system relies on (the record copy converts any code not in these forms as a
// code of an older database): regions have two characters, forestries and sub-forestries hold
// ":", authorities and kinds of cutting at least four characters.
std::string subjectCode(const std::string& catalogCode);
std::string forestryCode(const std::string& subject, const std::string& catalogCode);
std::string padCode(const std::string& code, size_t width);

}  // namespace dbbuild
