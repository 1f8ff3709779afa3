#pragma once
#include <string>
#include <vector>

// The texts a GenApi shows beside a feature, its ToolTip and Description, against the names its document
// declares: a feature that a text names must be one the document has.
namespace ModuleFeaturesTest {

struct UndeclaredName {
    std::string node;    // the node whose text names it
    std::string element; // ToolTip or Description
    std::string name;
};

// The names in the ToolTips and Descriptions of `document` that read as a feature's and that no node or
// enumeration entry of the document has: a name in single or double quotes, a word of two or more capitalised
// parts (ExposureTime), and a capitalised word that is such a declared name in other case (Exposuretime).
std::vector<UndeclaredName> undeclared_names_in_texts(const std::string& document);

} // namespace ModuleFeaturesTest
