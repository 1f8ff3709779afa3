/*
 * Turns a file_error into a std::error_code whose text comes from the category here, so callers
 * handle it like a system error.
 */
#include "file_error.h"

#include <string>

namespace platform {
namespace {

class file_error_category final : public std::error_category {
public:
    const char* name() const noexcept override { return "file"; }
    std::string message(int value) const override
    {
        switch (static_cast<file_error>(value)) {
        case file_error::names_a_folder: return "the path names a folder, not a file";
        case file_error::read_only: return "the file is read-only";
        case file_error::held_open: return "another program holds the file open and does not let it be replaced";
        default: return "not a regular file";
        }
    }
};

} // namespace

std::error_code make_error(file_error error) noexcept
{
    // Codes keep a pointer to their category and compare by its address, so one static object
    // serves every call.
    static const file_error_category category;
    return {static_cast<int>(error), category};
}

} // namespace platform
