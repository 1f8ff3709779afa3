/*
 * Edits the ordered name list of a Category, either by appending without duplicates or by
 * inserting beside an anchor name. Searches compare whole names and stop at the first match.
 */
#include "util/CategoryFeatureList.h"

#include <algorithm>

namespace GenTL::Producer::Util {

namespace {

auto find_name(genicam_gen::Category& category, std::string_view name)
{
    return std::find(category.pFeature.begin(), category.pFeature.end(), name);
}

} // namespace

bool contains_name(const genicam_gen::Category& category, std::string_view name)
{
    return std::find(category.pFeature.begin(), category.pFeature.end(), name) != category.pFeature.end();
}

void add_unique_name(genicam_gen::Category& category, std::string_view name)
{
    if (!contains_name(category, name))
        category.pFeature.emplace_back(name);
}

void add_unique_names(genicam_gen::Category& category, std::span<const std::string_view> names)
{
    for (const std::string_view name : names)
        add_unique_name(category, name);
}

void insert_name_after(genicam_gen::Category& category, std::string_view anchor, std::string_view name)
{
    auto position = find_name(category, anchor);
    // With the list A, B and anchor A, the position moves on to B and the name lands between them.
    // An absent anchor gives end(), which must not be advanced.
    if (position != category.pFeature.end())
        ++position;
    category.pFeature.emplace(position, name);
}

void insert_name_before(genicam_gen::Category& category, std::string_view anchor, std::string_view name)
{
    category.pFeature.emplace(find_name(category, anchor), name);
}

void insert_names_before(genicam_gen::Category& category, std::string_view anchor,
                         std::span<const std::string_view> names)
{
    // The names keep their own order in front of the anchor, and names already listed are not
    // filtered out.
    category.pFeature.insert(find_name(category, anchor), names.begin(), names.end());
}

} // namespace GenTL::Producer::Util
