/*
 * Tells device names from file names by comparing a path's last name, without its extension and in
 * upper case, with the reserved ones.
 */
#include "device_names.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace platform {

bool names_a_device(const std::filesystem::path& file)
{
    static constexpr std::array<std::wstring_view, 4> devices{L"CON", L"PRN", L"AUX", L"NUL"};
    std::wstring stem = file.filename().stem().native();
    // Only ASCII letters are raised, whatever the locale: "con.txt" gives the stem "con", which
    // becomes "CON" and matches.
    std::ranges::transform(stem, stem.begin(), [](wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; });
    if (std::ranges::find(devices, stem) != devices.end())
        return true;
    // COM1 to COM9, LPT1 to LPT9.
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) && stem[3] >= L'1' &&
           stem[3] <= L'9';
}

} // namespace platform
