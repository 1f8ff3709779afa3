#pragma once
// The store consumer (store_consumer.cpp) started as a process of its own, its output kept in files.
#include "FileText.h"
#include "StoreConsumerCommand.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace config_e2e {

// What the consumer printed after each store: its code and GCGetLastError's text.
struct store_answer {
    int code = 0;
    std::string text;
};

class store_consumer {
public:
    // Starts it with SIGXFSZ at its default, as any program has it, storing to `file` with the arguments after
    // the path; its output goes to `output_folder`.
    store_consumer(const std::filesystem::path& output_folder, const std::filesystem::path& file,
                   const std::vector<std::string>& arguments)
        : out_(output_folder / "consumer.out"), err_(output_folder / "consumer.err")
    {
        std::vector<std::string> words(std::begin(store_consumer_command), std::end(store_consumer_command));
        words.push_back(file.string());
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGXFSZ);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        EXPECT_EQ(posix_spawnp(&pid_, argv[0], &files, &attributes, argv.data(), environ), 0);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
    }
    ~store_consumer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            finish();
        }
    }
    store_consumer(const store_consumer&) = delete;
    store_consumer& operator=(const store_consumer&) = delete;

    // The answers printed so far.
    std::vector<store_answer> answers() const
    {
        std::vector<store_answer> found;
        std::istringstream lines(read_file(out_));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string::npos || lines.eof())
                break; // a line not yet ended
            found.push_back({std::stoi(line.substr(0, tab)), line.substr(tab + 1)});
        }
        return found;
    }
    // Waits up to `longest` for the first answer, while the process runs.
    bool wait_for_an_answer(std::chrono::seconds longest) const
    {
        const auto end = std::chrono::steady_clock::now() + longest;
        while (answers().empty() && std::chrono::steady_clock::now() < end) {
            if (::waitpid(pid_, nullptr, WNOHANG) != 0)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return !answers().empty();
    }
    // Waits up to `longest` until the consumer has a store's new file open in `folder`: `unnamed` (the kernel shows
    // it as "#<inode> (deleted)"), or under a hidden name.
    bool wait_until_writing(const std::filesystem::path& folder, bool unnamed, std::chrono::milliseconds longest) const
    {
        const std::string start = (folder / (unnamed ? "#" : ".")).string();
        const std::string end = unnamed ? " (deleted)" : ".tmp";
        const std::filesystem::path descriptors = "/proc/" + std::to_string(pid_) + "/fd";
        for (const auto last = std::chrono::steady_clock::now() + longest; std::chrono::steady_clock::now() < last;) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
                const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
                if (target.starts_with(start) && target.ends_with(end))
                    return true;
            }
        }
        return false;
    }
    void kill() const { ::kill(pid_, SIGKILL); }

    // Waits for the end: "exit N" or "signal N".
    std::string finish()
    {
        int status = 0;
        if (::waitpid(std::exchange(pid_, -1), &status, 0) < 0)
            return "not started";
        return WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                 : "signal " + std::to_string(WTERMSIG(status));
    }
    std::string logged() const { return read_file(err_); }

private:
    std::filesystem::path out_;
    std::filesystem::path err_;
    pid_t pid_ = -1;
};

} // namespace config_e2e
