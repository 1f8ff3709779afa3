#pragma once
#include <GenTL/GenTL.h>

#include <fmt/format.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

namespace GenTL {

// Standard text of a GenTL error code; empty for codes outside the standard table.
std::string_view gc_error_text(GC_ERROR code) noexcept;

// The outcome of every producer operation: a GenTL code and an optional message of its own.
// Errors are returned, never thrown.
class Error {
public:
    Error() noexcept = default;
    Error(GC_ERROR code) noexcept : code_(code) {}
    Error(GC_ERROR code, std::string_view text) noexcept;
    template <typename... Args>
        requires(sizeof...(Args) > 0)
    Error(GC_ERROR code, fmt::format_string<Args...> format, Args&&... args)
        : Error(code, std::string_view(fmt::format(format, std::forward<Args>(args)...)))
    {
    }

    Error(const Error& other) noexcept;
    Error(Error&& other) noexcept : code_(other.code_), message_(std::exchange(other.message_, nullptr)) {}
    Error& operator=(const Error& other) noexcept;
    Error& operator=(Error&& other) noexcept;
    ~Error() { release(); }

    GC_ERROR code() const noexcept { return code_; }
    bool ok() const noexcept { return code_ == GC_ERR_SUCCESS; }
    bool failed() const noexcept { return code_ != GC_ERR_SUCCESS; }
    // The error's own message; empty when it has none.
    std::string_view message() const noexcept;
    // The message, or the standard text of the code when there is none.
    std::string_view text() const noexcept;
    void clear() noexcept;

private:
    // One allocation that names its own release function, so any module may free it.
    struct MessageBlock {
        void (*release)(MessageBlock*) noexcept;
        uint64_t length;
        char* chars() noexcept { return reinterpret_cast<char*>(this + 1); }
    };
    static MessageBlock* make_block(std::string_view text) noexcept;
    void release() noexcept;

    GC_ERROR code_ = GC_ERR_SUCCESS;
    MessageBlock* message_ = nullptr;
};

// Either a value or the error that prevented it.
template <typename T>
class Expected {
public:
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const noexcept { return state_.index() == 0; }
    explicit operator bool() const noexcept { return has_value(); }
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    T& operator*() & { return value(); }
    const Error& error() const& { return std::get<1>(state_); }
    Error&& error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, Error> state_;
};

} // namespace GenTL

template <>
struct fmt::formatter<GenTL::Error> : fmt::formatter<std::string_view> {
    template <typename FormatContext>
    auto format(const GenTL::Error& error, FormatContext& ctx) const -> decltype(ctx.out())
    {
        const std::string_view text = error.text();
        if (text.empty())
            return fmt::format_to(ctx.out(), "Unknown Error ID: '{}'", error.code());
        return fmt::format_to(ctx.out(), "{}: '{}'", error.code(), text);
    }
};
