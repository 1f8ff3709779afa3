#pragma once
#include "DocumentFeatures.h"

#include <string>

struct _ArvDevice;

namespace qrv_feature_doc {

// A feature as Aravis' GenApi evaluates it on a freshly opened module, as text for the tables.
struct EvaluatedFeature {
    std::string access; // RW, RO, WO, NA (not available) or NI (not implemented); "RO (locked)" when locked
    std::string range;  // limits, entries or a string's length; "—" when the type has none
    std::string value;  // the value read; "—" for a command or a feature that cannot be read
};

// Reads limits and values but executes nothing. A feature fed by event or chunk data (`delivered`) is not read:
// its registers hold data only once an event or a buffer has brought it.
EvaluatedFeature evaluate(struct _ArvDevice* device, const FeatureDeclaration& feature, bool delivered);

// The `range` that `evaluate` gives, without reading the value.
std::string feature_range(struct _ArvDevice* device, const FeatureDeclaration& feature);

} // namespace qrv_feature_doc
