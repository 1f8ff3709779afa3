#include <platform/temporary_file.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace platform {
namespace {

constexpr std::size_t longest_name_kept = 64;
// A name is taken only by a file that an earlier process of the same number left behind.
constexpr int most_name_attempts = 100;

} // namespace

temporary_file::temporary_file(const std::filesystem::path& folder, std::string_view name, std::error_code& error)
{
    static std::atomic<std::uint64_t> made{0};
    // Appended piece by piece: GCC 12 warns falsely of overlapping copies in a chain of + on a literal.
    std::string stem(1, '.');
    stem.append(name.substr(0, longest_name_kept)).append(1, '.').append(std::to_string(::getpid())).append(1, '.');
    for (int attempt = 0; attempt < most_name_attempts; ++attempt) {
        std::string candidate = (folder / (stem + std::to_string(made++) + ".tmp")).string();
        file_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (file_ >= 0) {
            path_ = std::move(candidate);
            error.clear();
            return;
        }
        error = {errno, std::system_category()};
        if (errno != EEXIST)
            return;
    }
}

temporary_file::~temporary_file()
{
    if (file_ >= 0)
        ::close(file_);
    if (!path_.empty())
        ::unlink(path_.c_str());
}

bool temporary_file::close() noexcept
{
    return ::close(std::exchange(file_, -1)) == 0;
}

void temporary_file::keep() noexcept
{
    path_.clear();
}

} // namespace platform
