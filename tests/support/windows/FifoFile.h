#pragma once
// Windows has no FIFO that a path in a folder names (its named pipes live apart, under \\.\pipe\), so the tests
// of what the producer does with one do not apply; they skip, naming why.
#include <chrono>
#include <filesystem>
#include <future>

inline constexpr bool fifos_in_folders = false;
inline constexpr const char* no_fifos_in_folders = "Windows has no FIFO in a folder";

class fifo_file {
public:
    explicit fifo_file(std::filesystem::path path) : path_(std::move(path)) {}

    bool made() const { return false; }
    const std::filesystem::path& path() const { return path_; }
    void unblock() const {}

private:
    std::filesystem::path path_;
};

template <typename Call, typename Unblock>
bool returns_within(std::chrono::milliseconds limit, Call&& call, Unblock&&)
{
    auto done = std::async(std::launch::async, std::forward<Call>(call));
    const bool returned = done.wait_for(limit) == std::future_status::ready;
    done.get();
    return returned;
}
