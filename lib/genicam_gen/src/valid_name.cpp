#include <genicam_gen/valid_name.h>

#include <algorithm>

namespace genicam_gen {
namespace {

// ASCII only: the locale must not widen what counts as a letter.
bool is_ascii_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_name_char(char c) {
    return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string make_valid_name(std::string_view text) {
    std::string name;
    if (text.empty()) return name;
    name.reserve(text.size() + 1);
    if (!is_ascii_letter(text.front())) name.push_back('z');
    std::transform(text.begin(), text.end(), std::back_inserter(name),
                   [](char c) { return is_name_char(c) ? c : '_'; });
    return name;
}

}  // namespace genicam_gen
