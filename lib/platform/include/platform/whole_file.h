#pragma once
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// A file that shows under its name only once it is whole: it is written under a temporary name in the same
// folder, flushed to the disk and then renamed, which replaces a file of that name at once. A write that fails
// or is given up (the object dropped before `commit`) leaves no file behind.
class whole_file {
public:
    // Creates the temporary file, with the permissions the process gives new files; `error` says why not.
    whole_file(std::string path, std::error_code& error);
    ~whole_file();
    whole_file(const whole_file&) = delete;
    whole_file& operator=(const whole_file&) = delete;

    void write(std::string_view bytes, std::error_code& error);
    // Gives the file its name; after a failure the temporary file is gone too.
    void commit(std::error_code& error);

    // Empty once committed or given up.
    const std::string& temporary_path() const { return temporary_; }

private:
    void discard() noexcept;

    std::string path_;
    std::string temporary_;
    int fd_ = -1;
};

} // namespace platform
