#include "FeatureText.h"

#include <text/nearest_key.h>
#include <text/printable.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <type_traits>

namespace qrv_grab {

std::string float_text(double value)
{
    // Beyond these the plain form runs to many zeros.
    const double magnitude = std::fabs(value);
    const auto format = value == 0.0 || (magnitude >= 1e-6 && magnitude < 1e16) ? std::chars_format::fixed
                                                                                 : std::chars_format::general;
    std::array<char, 400> text{};
    char* const end = text.data() + text.size();
    // A value that a 32-bit float holds exactly is most likely one: a register of 4 bytes keeps 29.97 as
    // 29.969999313354492, which reads back the same as a float as 29.97 does.
    const auto single = static_cast<float>(value);
    const auto written = static_cast<double>(single) == value ? std::to_chars(text.data(), end, single, format)
                                                              : std::to_chars(text.data(), end, value, format);
    return std::string(text.data(), written.ptr);
}

namespace {

std::string number_text(int64_t value)
{
    return std::to_string(value);
}

std::string number_text(double value)
{
    return float_text(value);
}

// What a plain decimal number that T cannot hold stands for, beside T's limits: beyond the largest or the lowest,
// or, a floating-point number with a negative exponent, too near zero to tell from it.
template <typename T>
T beyond_range(const std::string& value)
{
    const bool negative = value.starts_with('-');
    if constexpr (std::is_floating_point_v<T>) {
        const auto exponent = value.find_first_of("eE");
        if (exponent != std::string::npos && value.compare(exponent + 1, 1, "-") == 0)
            return negative ? -T{0} : T{0};
        return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    } else {
        return negative ? std::numeric_limits<T>::lowest() : std::numeric_limits<T>::max();
    }
}

template <typename T>
std::optional<std::string> refusal_outside(const std::string& name, const std::string& value, T minimum, T maximum)
{
    T number{};
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (end != value.data() + value.size() || (ec != std::errc{} && ec != std::errc::result_out_of_range))
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        number = beyond_range<T>(value);
        // An integer beyond int64_t is beyond any limit, though a limit be the largest int64_t.
        if constexpr (std::is_integral_v<T>)
            return text::printable(name) + (number < 0 ? " is at least " + number_text(minimum)
                                                       : " is at most " + number_text(maximum));
    }
    if (number < minimum)
        return text::printable(name) + " is at least " + number_text(minimum);
    if (number > maximum)
        return text::printable(name) + " is at most " + number_text(maximum);
    return std::nullopt;
}

} // namespace

std::optional<std::string> limit_refusal(const std::string& name, const std::string& value, int64_t minimum,
                                         int64_t maximum)
{
    return refusal_outside(name, value, minimum, maximum);
}

std::optional<std::string> limit_refusal(const std::string& name, const std::string& value, double minimum,
                                         double maximum)
{
    return refusal_outside(name, value, minimum, maximum);
}

std::optional<std::string> entry_refusal(const std::string& name, const std::string& value,
                                         const std::vector<std::string>& entries)
{
    // So many are listed in full.
    constexpr std::size_t few_entries = 8;
    if (entries.empty() || std::ranges::find(entries, value) != entries.end())
        return std::nullopt;
    const std::string refused = text::printable(name) + " has no entry " + text::printable(value);
    const std::vector<std::string_view> known(entries.begin(), entries.end());
    if (const auto nearest = text::nearest_key(value, known))
        return refused + "; did you mean " + text::printable(*nearest) + "?";
    if (entries.size() > few_entries)
        return refused + " among its " + std::to_string(entries.size()) + " entries";
    std::string listed;
    for (const std::string& entry : entries)
        listed += (listed.empty() ? "" : ", ") + text::printable(entry);
    return refused + "; its entries are " + listed;
}

std::optional<std::string> boolean_refusal(const std::string& name, const std::string& value)
{
    // What the GenApi evaluator reads as true or false, true and false in any letter case; it refuses any other
    // text in words that do not say what it takes.
    constexpr std::array<std::string_view, 4> values{"true", "false", "1", "0"};
    std::string folded = value;
    std::ranges::transform(folded, folded.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    if (std::ranges::find(values, folded) != values.end())
        return std::nullopt;
    return text::printable(name) + " takes true, false, 1 or 0, not " + text::printable(value);
}

std::string missing_feature(const std::string& name, const std::vector<std::string>& features)
{
    const std::string missing = "no feature named " + text::printable(name);
    const std::vector<std::string_view> known(features.begin(), features.end());
    if (const auto nearest = text::nearest_key(name, known))
        return missing + "; did you mean " + text::printable(*nearest) + "?";
    return missing;
}

} // namespace qrv_grab
