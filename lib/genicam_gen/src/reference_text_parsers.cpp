#include <genicam_gen/reference_text_parsers.h>

#include <charconv>
#include <system_error>

namespace genicam_gen {
namespace {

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

}  // namespace

std::optional<std::int64_t> parse_int64(std::string_view text) {
    if (has_hex_prefix(text)) {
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
    if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> parse_event_id(std::string_view text) {
    return read_number<std::uint64_t>(text, 16);
}

std::vector<std::int64_t> parse_int64_list(std::string_view text) {
    std::vector<std::int64_t> values;
    while (!text.empty()) {
        const auto separator = text.find(';');
        if (const auto value = parse_int64(text.substr(0, separator))) values.push_back(*value);
        if (separator == std::string_view::npos) break;
        text.remove_prefix(separator + 1);
    }
    return values;
}

}  // namespace genicam_gen
