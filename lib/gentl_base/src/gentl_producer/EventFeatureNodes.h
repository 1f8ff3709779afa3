#pragma once
#include "util/GenApiInterfaceBuilder.h"

#include <cstdint>
#include <string>

namespace GenTL::Producer {

// The nodes through which a consumer reads a module event's ID: a Port named `feature` + "Port"
// carrying the event ID, a 2-byte read-only IntReg on it without an address (the event's payload
// is delivered to that port, never read from the module's own registers) and the reference's
// Integer `feature` linked to it.
void add_event_feature_nodes(Util::GenApiInterfaceBuilder& builder, const std::string& feature, uint64_t event_id);

} // namespace GenTL::Producer
