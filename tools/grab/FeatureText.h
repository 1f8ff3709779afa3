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
// or when the text is no plain decimal number, which the GenApi evaluator then reads or refuses itself. A number
// beyond what the type holds (99999999999999999999 for an Integer) is outside them too.
std::optional<std::string> limit_refusal(const std::string& name, const std::string& value, int64_t minimum,
                                         int64_t maximum);
std::optional<std::string> limit_refusal(const std::string& name, const std::string& value, double minimum,
                                         double maximum);

// Why the value is no entry of the enumeration, naming the nearest entry, or the entries when there are few;
// nothing when it is one. The name and the value are shown as given.
std::optional<std::string> entry_refusal(const std::string& name, const std::string& value,
                                         const std::vector<std::string>& entries);

// Why the text is no value of a Boolean ("ReverseX takes true, false, 1 or 0, not yes"); nothing when it is one:
// true or false in any letter case, 1 or 0.
std::optional<std::string> boolean_refusal(const std::string& name, const std::string& value);

// "no feature named Widht; did you mean Width?": the nearest of the features that could be meant, when one is
// near. The name is shown as given.
std::string missing_feature(const std::string& name, const std::vector<std::string>& features);

} // namespace qrv_grab
