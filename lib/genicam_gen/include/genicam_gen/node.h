#pragma once
// One GenApi node: exactly one of the seventeen kinds. The order of the alternatives is the kind index
// that the writer, the reader and the list share.
#include <cstddef>
#include <type_traits>
#include <variant>

#include <genicam_gen/node_kinds.h>

namespace genicam_gen {

using node = std::variant<Port, IntReg, FloatReg, StringReg, MaskedIntReg, Register, Boolean, String, Command,
                          Integer, Float, Enumeration, Category, IntConverter, Converter, IntSwissKnife, SwissKnife>;

inline constexpr std::size_t node_kind_count = std::variant_size_v<node>;

template <class T, class Variant>
struct is_alternative_of;
template <class T, class... Kinds>
struct is_alternative_of<T, std::variant<Kinds...>> : std::bool_constant<(std::is_same_v<T, Kinds> || ...)> {};

// One of the seventeen node records.
template <class T>
concept node_kind = is_alternative_of<T, node>::value;

}  // namespace genicam_gen
