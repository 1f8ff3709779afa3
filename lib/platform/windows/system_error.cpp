/*
 * Turns Windows error codes into std::error_code values. `from` looks a code up in a table first:
 * a match becomes a std::errc in the generic category, which callers can compare on every
 * platform, but its Windows number is lost. Any other code keeps its number in a category defined
 * here, which asks the system for the text only when `message` is called.
 */
#include "system_error.h"

#include "unicode.h"

#include <algorithm>
#include <array>
#include <string>

namespace platform::system_error {
namespace {

struct portable_condition {
    DWORD code;
    std::errc condition;
};
// Several codes may share one condition, but each code stands here once, as the search stops at
// the first match.
constexpr std::array portable_conditions{
    portable_condition{ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
    portable_condition{ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory},
    portable_condition{ERROR_BAD_NETPATH, std::errc::no_such_file_or_directory},
    portable_condition{ERROR_INVALID_NAME, std::errc::no_such_file_or_directory},
    portable_condition{ERROR_INVALID_DRIVE, std::errc::no_such_file_or_directory},
    portable_condition{ERROR_ACCESS_DENIED, std::errc::permission_denied},
    portable_condition{ERROR_FILE_EXISTS, std::errc::file_exists},
    portable_condition{ERROR_ALREADY_EXISTS, std::errc::file_exists},
    portable_condition{ERROR_DISK_FULL, std::errc::no_space_on_device},
    portable_condition{ERROR_HANDLE_DISK_FULL, std::errc::no_space_on_device},
    portable_condition{ERROR_FILENAME_EXCED_RANGE, std::errc::filename_too_long},
    portable_condition{ERROR_DIRECTORY, std::errc::not_a_directory},
    portable_condition{ERROR_NOT_ENOUGH_MEMORY, std::errc::not_enough_memory},
    portable_condition{ERROR_OUTOFMEMORY, std::errc::not_enough_memory},
    portable_condition{ERROR_WRITE_PROTECT, std::errc::read_only_file_system},
    portable_condition{ERROR_NOT_SAME_DEVICE, std::errc::cross_device_link},
    portable_condition{ERROR_DIR_NOT_EMPTY, std::errc::directory_not_empty},
    portable_condition{ERROR_CANT_RESOLVE_FILENAME, std::errc::too_many_symbolic_link_levels},
    portable_condition{ERROR_INVALID_PARAMETER, std::errc::invalid_argument},
};

// The system's text of a code, without its closing line break.
class windows_category final : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }
    std::string message(int code) const override
    {
        wchar_t* text = nullptr;
        // The call allocates the text itself and stores its address in `text`, hence the cast.
        // Placeholders such as %1 stay as they are, since no arguments are passed for them.
        const DWORD length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
            static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        // A code the system has no text for is told by its number, made unsigned again: a stored
        // -1 reads 4294967295.
        std::string message = length == 0 ? "Windows error " + std::to_string(static_cast<DWORD>(code))
                                          : unicode::narrow({text, length});
        // After a failed call `text` is still null, which LocalFree accepts.
        LocalFree(text);
        // The full stop goes too: "Access is denied.\r\n" becomes "Access is denied".
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                    message.back() == '.'))
            message.pop_back();
        return message;
    }
};

} // namespace

std::error_code from(DWORD code) noexcept
{
    const auto portable = std::ranges::find(portable_conditions, code, &portable_condition::code);
    if (portable != portable_conditions.end())
        return std::make_error_code(portable->condition);
    // An error_code keeps only a pointer to its category and compares categories by address, so
    // there must be one instance that outlives the call.
    static const windows_category category;
    return {static_cast<int>(code), category};
}

} // namespace platform::system_error
