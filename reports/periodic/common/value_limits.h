#pragma once

#include "reports/xml_common/value_limits.h"

// The periodic writers name the agency's limits as their own.
namespace periodic {

using xmlcommon::DecimalType;
using xmlcommon::kArea;
using xmlcommon::kAreaCutting;
using xmlcommon::kCompleteness;
using xmlcommon::kContractNumberLength;
using xmlcommon::kCuttingAreaLength;
using xmlcommon::kDocumentNumberLength;
using xmlcommon::kForestUsageVolume;
using xmlcommon::kLineLength;
using xmlcommon::kNoteLength;
using xmlcommon::kObjectNumberLength;
using xmlcommon::kPercent;
using xmlcommon::kValueCutting;

using xmlcommon::CoordinateSystems;
using xmlcommon::DecimalMessage;
using xmlcommon::EnumerationMessage;
using xmlcommon::Farms;
using xmlcommon::FitsDecimal;
using xmlcommon::FitsLength;
using xmlcommon::FormCuttings;
using xmlcommon::LengthMessage;

}  // namespace periodic
