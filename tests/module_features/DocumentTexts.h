#pragma once
#include <string>
#include <vector>

// The texts a GenApi shows beside a feature: its ToolTip and Description against the names its document declares
// (a feature that a text names must be one the document has), and what a GUI shows for each listed feature.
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

// What a GUI shows beside the features that the document's categories list, where it is missing or reads wrong:
// - a feature without a ToolTip or a Description;
// - a display name (the DisplayName, or the Name where there is none) of such a feature or of its enumeration's
//   entries that is an identifier (ExposureAutoLowerLimit, DigitalIO) or splits an acronym ("Gig E Vision");
//   pixel formats go by their names, which the entries of PixelFormat show;
// - an entry of a read-only enumeration whose ToolTip reads "Selects ...", as if a user could choose it;
// - an entry whose ToolTip or Description only repeats its name, or is that of another entry.
// Each fault is one line that names the node.
std::vector<std::string> shown_text_faults(const std::string& document);

} // namespace ModuleFeaturesTest
