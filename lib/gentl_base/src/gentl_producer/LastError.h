#pragma once
#include "util/Error.h"

#include <string_view>

namespace GenTL {

// The calling thread's last failure, as GCGetLastError reports it.
struct LastError {
    GC_ERROR code = GC_ERR_SUCCESS;
    char text[256] = {};
};

const LastError& last_error() noexcept;

// Stores a failure as the thread's last error; success changes nothing.
void set_last_error(const Error& error) noexcept;
// Stores the failure and returns its code: how every export ends.
GC_ERROR set_last_error_and_return(const Error& error) noexcept;
// Body of GCGetLastError once the library is known to be initialised.
Error get_last_error(GC_ERROR* piErrorCode, char* sErrText, size_t* piSize);

// Call traces show only a text's first line.
std::string shorten_to_first_line(std::string_view text);

} // namespace GenTL
