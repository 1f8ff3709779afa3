#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qrv_grab {

// A floating-point value as a person writes it: the fewest digits that read back as the same value, without an
// exponent (4000000, 29.97, 0.0001) unless the value is too large or too small for that (1e+20, 1e-07). A value
// that a 32-bit float holds exactly takes the digits that read back as that float.
std::string float_text(double value);

// Why a number is outside a feature's limits ("ExposureTime is at most 4000000"); nothing when it is within them,
// or when the text is no plain decimal number, which the GenApi evaluator then reads or refuses itself.
std::optional<std::string> limit_refusal(const std::string& name, const std::string& value, int64_t minimum,
                                         int64_t maximum);
std::optional<std::string> limit_refusal(const std::string& name, const std::string& value, double minimum,
                                         double maximum);

// Why the value is no entry of the enumeration, naming the nearest entry, or the entries when there are few;
// nothing when it is one. The name and the value are shown as given.
std::optional<std::string> entry_refusal(const std::string& name, const std::string& value,
                                         const std::vector<std::string>& entries);

} // namespace qrv_grab
