/*
 * Keeps a shared library loaded for the object's lifetime; a failed load leaves a null handle,
 * which the lookup and the destructor check.
 */
#include <platform/loaded_module.h>

#include <dlfcn.h>

namespace platform {

loaded_module::loaded_module(const std::string& path, std::string& error)
{
    // With RTLD_NOW an unresolved function fails the load here, not at its first call.
    module_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module_ == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : "the file does not load";
    }
}

loaded_module::~loaded_module()
{
    if (module_ != nullptr)
        ::dlclose(module_);
}

void* loaded_module::symbol(const char* name) const noexcept
{
    return module_ != nullptr ? ::dlsym(module_, name) : nullptr;
}

} // namespace platform
