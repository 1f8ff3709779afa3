#include <platform/module_path.h>

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace platform {

std::string module_path_of(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(info.dli_fname, nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string(info.dli_fname);
}

} // namespace platform
