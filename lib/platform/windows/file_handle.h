/*
 * Owns one Windows handle and closes it once: a move leaves the source invalid, so only the new
 * owner closes.
 */
#pragma once
#include <windows.h>

#include <utility>

namespace platform {

// Closes on every path out.
class file_handle {
public:
    explicit file_handle(HANDLE handle) noexcept : handle_(handle) {}
    ~file_handle()
    {
        if (valid())
            CloseHandle(handle_);
    }
    file_handle(file_handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    file_handle(const file_handle&) = delete;
    file_handle& operator=(const file_handle&) = delete;
    file_handle& operator=(file_handle&&) = delete;

    HANDLE get() const noexcept { return handle_; }
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, calls such as CreateEventW with null,
    // so both count as nothing to close.
    bool valid() const noexcept { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

private:
    HANDLE handle_;
};

} // namespace platform
