#pragma once
// The small enumerations of the GenApi vocabulary: stored as small integers, written and read with the
// schema's exact spelling. A number outside a table has no text.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace genicam_gen {

enum class name_space : std::int32_t { Custom = 0, Standard = 1 };
enum class merge_priority : std::int32_t { minus_one = 0, zero = 1, plus_one = 2 };
enum class yes_no : std::int32_t { No = 0, Yes = 1 };
enum class visibility : std::int32_t { Beginner = 0, Expert = 1, Guru = 2, Invisible = 3 };
enum class access_mode : std::int32_t { RW = 0, RO = 1, WO = 2 };
enum class cache_mode : std::int32_t { WriteThrough = 0, WriteAround = 1, NoCache = 2 };
enum class int_representation : std::int32_t {
    Linear = 0, Logarithmic = 1, Boolean = 2, PureNumber = 3, HexNumber = 4, IPV4Address = 5, MACAddress = 6
};
enum class float_representation : std::int32_t { Linear = 0, Logarithmic = 1, PureNumber = 2 };
enum class display_notation : std::int32_t { Automatic = 0, Fixed = 1, Scientific = 2 };
enum class sign : std::int32_t { Signed = 0, Unsigned = 1 };
enum class endianess : std::int32_t { LittleEndian = 0, BigEndian = 1 };
enum class slope : std::int32_t { Increasing = 0, Decreasing = 1, Varying = 2, Automatic = 3 };
enum class standard_name_space : std::int32_t { None = 0, IIDC = 1, GEV = 2, CL = 3, U3V = 4, CXP = 5, CLHS = 6 };

// The schema texts of each enumeration, indexed by the stored number.
template <class Enum> struct vocabulary;

#define GENICAM_GEN_VOCABULARY(Enum, ...)                                              \
    template <> struct vocabulary<Enum> {                                                \
        static constexpr std::array<std::string_view, std::size({__VA_ARGS__})> texts{__VA_ARGS__}; \
    }

GENICAM_GEN_VOCABULARY(name_space, "Custom", "Standard");
GENICAM_GEN_VOCABULARY(merge_priority, "-1", "0", "+1");
GENICAM_GEN_VOCABULARY(yes_no, "No", "Yes");
GENICAM_GEN_VOCABULARY(visibility, "Beginner", "Expert", "Guru", "Invisible");
GENICAM_GEN_VOCABULARY(access_mode, "RW", "RO", "WO");
GENICAM_GEN_VOCABULARY(cache_mode, "WriteThrough", "WriteAround", "NoCache");
GENICAM_GEN_VOCABULARY(int_representation, "Linear", "Logarithmic", "Boolean", "PureNumber", "HexNumber",
                       "IPV4Address", "MACAddress");
GENICAM_GEN_VOCABULARY(float_representation, "Linear", "Logarithmic", "PureNumber");
GENICAM_GEN_VOCABULARY(display_notation, "Automatic", "Fixed", "Scientific");
GENICAM_GEN_VOCABULARY(sign, "Signed", "Unsigned");
GENICAM_GEN_VOCABULARY(endianess, "LittleEndian", "BigEndian");
GENICAM_GEN_VOCABULARY(slope, "Increasing", "Decreasing", "Varying", "Automatic");
GENICAM_GEN_VOCABULARY(standard_name_space, "None", "IIDC", "GEV", "CL", "U3V", "CXP", "CLHS");

#undef GENICAM_GEN_VOCABULARY

// The schema text of a value; empty for a number outside the table.
template <class Enum>
constexpr std::string_view to_text(Enum value) {
    const auto index = static_cast<std::int32_t>(value);
    const auto& texts = vocabulary<Enum>::texts;
    return index >= 0 && static_cast<std::size_t>(index) < texts.size() ? texts[index] : std::string_view{};
}

// The value whose schema text is exactly `text` (case-sensitive); empty when there is none.
template <class Enum>
constexpr std::optional<Enum> from_text(std::string_view text) {
    const auto& texts = vocabulary<Enum>::texts;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i] == text) return static_cast<Enum>(i);
    }
    return std::nullopt;
}

}  // namespace genicam_gen
