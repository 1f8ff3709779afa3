#pragma once
// A FIFO in the file system, for code that must never wait on one. A call that does wait anyway is freed by
// opening the other end, so a fault fails its test instead of hanging it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <future>
#include <system_error>

// A path names a FIFO here, so the tests of what the producer does with one apply.
inline constexpr bool fifos_in_folders = true;
inline constexpr const char* no_fifos_in_folders = "";

class fifo_file {
public:
    explicit fifo_file(std::filesystem::path path) : path_(std::move(path))
    {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    }
    ~fifo_file()
    {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    fifo_file(const fifo_file&) = delete;
    fifo_file& operator=(const fifo_file&) = delete;

    bool made() const { return made_; }
    const std::filesystem::path& path() const { return path_; }

    // Opens and closes both ends without waiting: a reader or writer blocked in its open goes on (a writer
    // then fails with EPIPE rather than a signal).
    void unblock() const
    {
        std::signal(SIGPIPE, SIG_IGN);
        for (const int flags : {O_RDONLY, O_WRONLY}) {
            const int fd = ::open(path_.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    }

private:
    std::filesystem::path path_;
    bool made_ = false;
};

// Runs `call` on a thread of its own; true when it returned within `limit`. When it did not, `unblock`
// (which frees the FIFOs it may wait on) runs again and again until it returns, so nothing is left running
// after the test.
template <typename Call, typename Unblock>
bool returns_within(std::chrono::milliseconds limit, Call&& call, Unblock&& unblock)
{
    auto done = std::async(std::launch::async, std::forward<Call>(call));
    if (done.wait_for(limit) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        unblock();
    done.get();
    return false;
}
