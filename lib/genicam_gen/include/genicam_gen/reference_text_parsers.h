#pragma once
// Number parsers for the texts of GenApi elements. Each reads from the start of the text and stops at the
// first character that cannot continue the number; the rest is ignored. No leading blank is accepted.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace genicam_gen {

// "0x"/"0X" and hexadecimal digits (the 64-bit pattern taken as signed), or an optional "-" and decimal
// digits. Empty when no digit follows or the magnitude does not fit.
std::optional<std::int64_t> parse_int64(std::string_view text);

// As parse_int64, without a sign.
std::optional<std::uint64_t> parse_uint64(std::string_view text);

// A decimal number in fixed or scientific notation, or an infinity or NaN form; one leading "+" is dropped
// when more follows it.
std::optional<double> parse_double(std::string_view text);

// The lenient reading of a floating-point element, independent of the C library's locale: leading blanks, one
// sign, then the longest decimal number (hexadecimal after "0x"); a magnitude beyond the range gives an
// infinity or 0, no number gives 0.
double lenient_double(std::string_view text);

// Hexadecimal digits without a prefix, the form of EventID and ChunkID.
std::optional<std::uint64_t> parse_event_id(std::string_view text);

// The pieces between ";" read by parse_int64; empty and unreadable pieces are dropped.
std::vector<std::int64_t> parse_int64_list(std::string_view text);

}  // namespace genicam_gen
