/*
 * Finds the file that holds a given address through the dynamic linker, and the running executable
 * through /proc.
 */
#include <platform/module_path.h>

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

namespace platform {

std::string module_path_of(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return {};
    // realpath allocates its result with malloc, hence the free; if it fails, the linker's own
    // name is returned, which may be relative.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(info.dli_fname, nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string(info.dli_fname);
}

std::string executable_path()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).native();
}

} // namespace platform
