#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Text from outside the producer (a file, a path, a name, an image) as one line of a log or a terminal can
// hold it: it cannot start a line of its own, move the cursor or flood the output.
namespace text {

// The longest text shown by default, counted in output characters.
inline constexpr std::size_t shown_length = 120;

// Printable ASCII and valid UTF-8 characters stay as they are ("Kamera Überblick"), and a backslash is doubled,
// but on Windows, where it separates a path's folders and stays as it is ("C:\Kamera\cams.json"). A
// line break, a tab and a carriage return become \n, \t and \r; any other control byte and any byte of invalid
// UTF-8 becomes \xNN; a character that changes how the line shows rather than showing itself (a C1 control, a
// zero-width or bidirectional formatting character, a line or paragraph separator) becomes \uXXXX (\U00XXXXXX
// above the basic plane). A result longer than `longest` bytes is cut before the character or escape that would
// pass it, and "..." and the length of the whole text in bytes are appended.
std::string printable(std::string_view text, std::size_t longest = shown_length);

} // namespace text
