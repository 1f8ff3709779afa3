#pragma once
#include <string>
#include <string_view>

namespace text {

// The characters of UTF-8 text, for measures that count characters rather than bytes. A byte that starts no
// valid character stands for itself, as U+DC00 plus its value, which no valid character decodes to.
std::u32string characters(std::string_view text);

// Whether every byte of the text belongs to a valid UTF-8 character, as JSON text must.
bool is_utf8(std::string_view text);

} // namespace text
