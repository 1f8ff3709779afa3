#include <platform/loaded_module.h>

#include "system_error.h"
#include "unicode.h"

#include <windows.h>

namespace platform {

loaded_module::loaded_module(const std::string& path, std::string& error)
{
    // The libraries a module needs are looked for beside it first, as for a program.
    HMODULE module = LoadLibraryExW(unicode::widen(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
        error = system_error::last_error().message();
    module_ = module;
}

loaded_module::~loaded_module()
{
    if (module_ != nullptr)
        FreeLibrary(static_cast<HMODULE>(module_));
}

void* loaded_module::symbol(const char* name) const noexcept
{
    if (module_ == nullptr)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), name));
}

} // namespace platform
