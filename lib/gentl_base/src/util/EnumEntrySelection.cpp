/*
 * Narrows an enumeration to a chosen set of entry names, with both keep_named_entries overloads
 * ending in one erase pass.
 */
#include "util/EnumEntrySelection.h"

#include <algorithm>
#include <vector>

namespace GenTL::Producer::Util {

size_t erase_unnamed_entries(genicam_gen::Enumeration& enumeration, std::span<const std::string_view> names)
{
    return std::erase_if(enumeration.entries, [&](const genicam_gen::EnumEntry& entry) {
        return std::find(names.begin(), names.end(), entry.Name) == names.end();
    });
}

void keep_named_entries(genicam_gen::Enumeration& enumeration, std::span<const std::string_view> names)
{
    erase_unnamed_entries(enumeration, names);
}

void keep_named_entries(genicam_gen::Enumeration& enumeration, std::span<const char* const> names)
{
    // The views borrow the callers' characters for this call only; each pointer must be non-null
    // and null-terminated, since string_view measures its length.
    const std::vector<std::string_view> views(names.begin(), names.end());
    erase_unnamed_entries(enumeration, views);
}

} // namespace GenTL::Producer::Util
