#pragma once

#include <QString>
#include <vector>

// The tables whose rows the upgrade carries from an old project database into the new one, in
// copy order (rows referred to come first: documents and partners, the host's map tables,
// then each document's tables), and what is done to each copied row before it is written.

namespace upgrade {

enum class FixUp {
    None,
    ForestData,      // placing values taken from the row's forest layer, Layer_ID cleared
    Location,        // Object_Name and Measure_Name filled from their dictionaries
    FireSecurities,  // ReportRate filled from d_ReportRates
};

struct CopyTable {
    const char* name;
    FixUp fixUp;
};

// The 105 tables. The total bar of the progress window counts to 104, so that it stands full
// during the last table.
const std::vector<CopyTable>& copyList();
inline constexpr int kTotalSteps = 104;

}  // namespace upgrade
