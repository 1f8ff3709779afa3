/*
 * Turns text into numbers on top of std::from_chars, which ignores the locale, so a decimal-comma
 * setting cannot change a result. The strict parsers report failure as an empty optional, while
 * lenient_double returns a double for whatever it is given and maps failure to zero or infinity.
 * The integer parsers share read_number and differ in base and in how they treat a 0x prefix; the
 * list parser applies parse_int64 item by item.
 */
#include <genicam_gen/reference_text_parsers.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace genicam_gen {
namespace {

// Takes the longest leading number and ignores what follows, so "12abc" in base 10 gives 12. A
// leading space or plus sign fails, as does a value that T cannot hold.
template <class T>
std::optional<T> read_number(std::string_view text, int base) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc{}) return std::nullopt;
    return value;
}

bool has_hex_prefix(std::string_view text) {
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// A number from_chars found but could not hold: its order of magnitude tells an overflow from an underflow.
double beyond_range(std::string_view number, bool hexadecimal) {
    const auto exponent_at = number.find_first_of(hexadecimal ? "pP" : "eE");
    std::int64_t exponent = 0;
    if (exponent_at != std::string_view::npos) {
        auto digits = number.substr(exponent_at + 1);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        // from_chars leaves exponent unchanged when it overflows, so the sign picks a huge value
        // that still leaves room for the 64-bit sum below.
        if (error == std::errc::result_out_of_range) exponent = digits.front() == '-' ? INT32_MIN : INT32_MAX;
    }
    const auto mantissa = number.substr(0, exponent_at);
    const auto point = std::min(mantissa.find('.'), mantissa.size());
    const auto first = std::min(mantissa.find_first_not_of("0."), mantissa.size());
    // The number is 0.d... times the base to this power: digits before the point count up, zeros after it down.
    const auto order = static_cast<std::int64_t>(point) - static_cast<std::int64_t>(first) + (first > point ? 1 : 0);
    // One hex digit spans four powers of two, and a p exponent already counts powers of two.
    const auto binary_order = hexadecimal ? order * 4 + exponent : order + exponent;
    return binary_order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

std::optional<std::int64_t> parse_int64(std::string_view text) {
    if (has_hex_prefix(text)) {
        // Read as unsigned so that a full 64-bit pattern fits: 0xFFFFFFFFFFFFFFFF becomes -1.
        const auto pattern = read_number<std::uint64_t>(text.substr(2), 16);
        if (!pattern) return std::nullopt;
        return static_cast<std::int64_t>(*pattern);
    }
    return read_number<std::int64_t>(text, 10);
}

std::optional<std::uint64_t> parse_uint64(std::string_view text) {
    if (has_hex_prefix(text)) return read_number<std::uint64_t>(text.substr(2), 16);
    return read_number<std::uint64_t>(text, 10);
}

std::optional<double> parse_double(std::string_view text) {
    // from_chars rejects a leading plus sign.
    if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    return value;
}

double lenient_double(std::string_view text) {
    const auto start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos) return 0.0;
    text.remove_prefix(start);
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return 0.0;  // from_chars would take a second sign
    const bool hexadecimal = has_hex_prefix(text);
    // The hex format of from_chars expects the digits without their prefix.
    if (hexadecimal) text.remove_prefix(2);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              hexadecimal ? std::chars_format::hex : std::chars_format::general);
    if (error == std::errc::result_out_of_range)
        value = beyond_range(text.substr(0, static_cast<std::size_t>(end - text.data())), hexadecimal);
    else if (error != std::errc{})
        value = 0.0;
    return negative ? -value : value;
}

std::optional<std::uint64_t> parse_event_id(std::string_view text) {
    return read_number<std::uint64_t>(text, 16);
}

std::vector<std::int64_t> parse_int64_list(std::string_view text) {
    std::vector<std::int64_t> values;
    while (!text.empty()) {
        const auto separator = text.find(';');
        if (const auto value = parse_int64(text.substr(0, separator))) values.push_back(*value);
        // The last item has no separator; without this break, npos + 1 would wrap to 0 and the
        // loop would never end.
        if (separator == std::string_view::npos) break;
        text.remove_prefix(separator + 1);
    }
    return values;
}

}  // namespace genicam_gen
