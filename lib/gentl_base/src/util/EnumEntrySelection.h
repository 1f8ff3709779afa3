#pragma once
#include <genicam_gen/node_kinds.h>

#include <cstddef>
#include <span>
#include <string_view>

namespace GenTL::Producer::Util {

// Erases every entry whose Name the list lacks; the kept entries stay in the enumeration's order.
// Names that match no entry are ignored; an empty list erases every entry. Answers how many went.
size_t erase_unnamed_entries(genicam_gen::Enumeration& enumeration, std::span<const std::string_view> names);
void keep_named_entries(genicam_gen::Enumeration& enumeration, std::span<const std::string_view> names);
void keep_named_entries(genicam_gen::Enumeration& enumeration, std::span<const char* const> names);

} // namespace GenTL::Producer::Util
