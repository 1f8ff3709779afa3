#pragma once
#include "util/Error.h"

#include <platform/regular_file.h>

#include <string>
#include <string_view>

// How a configuration load or store that fails tells it: its reason goes to the log and to GCGetLastError alike.
namespace VirtualCamera {

// A load that fails: "Invalid data format (<reason>)" in the log, and -1001 with `answer` and the reason.
GenTL::Error load_failure(std::string_view answer, std::string_view reason);

// A store that fails: "Failed to store virtual interface config file." and the reason, in the log and with `code`.
GenTL::Error store_failure(GenTL::GC_ERROR code, std::string_view reason);

// A store that did what was asked, though not all a user would expect: a warning in the log.
void store_warning(std::string_view text);

// What a store that could not keep the file's owner says of it.
std::string owner_change_warning(std::string_view path, const platform::owner_change& change);

// Why the file at `path` was not replaced, in the words of the step that failed, and what it left.
std::string replace_failure_reason(std::string_view path, const platform::replace_failure& failure);

// A text as GCGetLastError holds it: one longer than its 255 characters loses its middle, so that what failed,
// at its start, and why, at its end, both stay.
std::string last_error_text(std::string_view text);

} // namespace VirtualCamera
