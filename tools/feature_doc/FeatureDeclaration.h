#pragma once
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qrv_feature_doc {

struct EnumEntryDeclaration {
    std::string name;
    int64_t value = 0;
};

// What a GenApi document says of one feature, as written in it. Aravis evaluates the values; what it does not
// report (a valid-value set, whether a limit or an increment is declared at all, a string's constant) is read here.
struct FeatureDeclaration {
    std::string name;
    std::string type; // the node's element: Integer, Float, Boolean, Enumeration, Command, String, IntReg, ...
    std::string unit;
    std::string representation;
    std::vector<EnumEntryDeclaration> entries; // in the document's order
    std::vector<std::string> valid_values;     // an Integer's ValidValueSet, as written
    bool declares_min = false;                 // Min or pMin
    bool declares_max = false;                 // Max or pMax
    bool declares_inc = false;                 // Inc or pInc
    // A Float without an Inc of its own whose value is an Integer: that Integer's Inc, "1" where it declares none,
    // as the standard's reference GenApi reads the Float's increment.
    std::optional<std::string> integer_value_inc;
    std::optional<std::size_t> fixed_length;   // a String whose Value the document holds: that value's length
    std::string event_id;                      // the EventID of the port its value comes from, if an event's
    bool single_precision = false;             // a Float whose value is a 4-byte FloatReg
};

using NodesByName = std::map<std::string, pugi::xml_node>;

// The declaration of `node`, following its pValue links through `nodes` to the port its value comes from.
FeatureDeclaration declaration_of(const pugi::xml_node& node, const NodesByName& nodes);

} // namespace qrv_feature_doc
