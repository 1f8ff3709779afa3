/*
 * Keeps the latest failure in thread-local storage, so threads do not see each other's errors and
 * no lock is needed. Reading the error does not clear it.
 */
#include "gentl_producer/LastError.h"

#include "gentl_producer/InfoWriters.h"

#include <string>

namespace GenTL {

namespace {
thread_local LastError thread_last_error;
}

const LastError& last_error() noexcept
{
    return thread_last_error;
}

void set_last_error(const Error& error) noexcept
{
    if (error.ok())
        return;
    thread_last_error.code = error.code();
    const std::string_view text = error.text();
    // Leaves one byte for the terminator: a 300-character text is cut to 255 characters and
    // text[255] becomes the null.
    const size_t length = std::min(text.size(), sizeof(thread_last_error.text) - 1);
    text.copy(thread_last_error.text, length);
    thread_last_error.text[length] = '\0';
}

GC_ERROR set_last_error_and_return(const Error& error) noexcept
{
    set_last_error(error);
    return error.code();
}

Error get_last_error(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize)
{
    if (piErrorCode == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piErrorCode == nullptr");
    *piErrorCode = thread_last_error.code;
    return write_string_value(sErrText, piSize, thread_last_error.text);
}

// For example, "one\r\ntwo" becomes "one (...)", while a text without a line break is returned
// unchanged.
std::string shorten_to_first_line(std::string_view text)
{
    size_t cut = text.find('\r');
    if (cut == std::string_view::npos)
        cut = text.find('\n');
    if (cut == std::string_view::npos)
        return std::string(text);
    return std::string(text.substr(0, cut)) + " (...)";
}

} // namespace GenTL
