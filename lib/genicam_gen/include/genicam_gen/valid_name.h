#pragma once
#include <string>
#include <string_view>

namespace genicam_gen {

// A valid GenApi name made from any text: empty stays empty; "z" goes in front when the first character
// is not an ASCII letter; then every byte other than an ASCII letter, digit or "_" becomes "_".
std::string make_valid_name(std::string_view text);

}  // namespace genicam_gen
