#pragma once
// Number texts of the GenApi writer. All go through std::to_chars, so the process locale never changes
// a decimal separator or a digit group.
#include <cstdint>
#include <string>

namespace genicam_gen::detail {

std::string decimal_text(std::int64_t value);
std::string decimal_text(std::uint64_t value);
// Upper-case hexadecimal without prefix or leading zeros.
std::string hex_text(std::uint64_t value);
// "0x" and upper-case hexadecimal.
std::string prefixed_hex_text(std::uint64_t value);
// A non-negative address as "0x" and hexadecimal, a negative one as signed decimal.
std::string address_text(std::int64_t value);
// As "%.17g" in the C locale.
std::string general_text(double value);
// As "%f" in the C locale.
std::string fixed_text(double value);

}  // namespace genicam_gen::detail
