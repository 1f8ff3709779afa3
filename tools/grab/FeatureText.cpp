#include "FeatureText.h"

#include <text/nearest_key.h>
#include <text/printable.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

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

template <typename T>
std::optional<std::string> refusal_outside(const std::string& name, const std::string& value, T minimum, T maximum)
{
    T number{};
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec != std::errc{} || end != value.data() + value.size())
        return std::nullopt;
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

} // namespace qrv_grab
