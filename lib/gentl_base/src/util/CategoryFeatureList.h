#pragma once
#include <genicam_gen/node_kinds.h>

#include <span>
#include <string_view>

// Edits of a Category's pFeature list, the display order of its features.
namespace GenTL::Producer::Util {

bool contains_name(const genicam_gen::Category& category, std::string_view name);
// Appends the name unless the list already holds it.
void add_unique_name(genicam_gen::Category& category, std::string_view name);
void add_unique_names(genicam_gen::Category& category, std::span<const std::string_view> names);
// Insert next to the first name equal to `anchor`, or at the end when the list lacks it.
void insert_name_after(genicam_gen::Category& category, std::string_view anchor, std::string_view name);
void insert_name_before(genicam_gen::Category& category, std::string_view anchor, std::string_view name);
void insert_names_before(genicam_gen::Category& category, std::string_view anchor,
                         std::span<const std::string_view> names);

} // namespace GenTL::Producer::Util
