#pragma once
#include <string>

namespace platform {

// A shared library loaded from a path, as a program loads a plug-in: its own symbols resolved at once, none of
// them shared with other modules. Unloaded when dropped.
class loaded_module {
public:
    // `error` gets the loader's reason when the file does not load.
    loaded_module(const std::string& path, std::string& error);
    ~loaded_module();
    loaded_module(const loaded_module&) = delete;
    loaded_module& operator=(const loaded_module&) = delete;

    bool loaded() const noexcept { return module_ != nullptr; }
    // The address of an exported function or variable; nullptr when the module has none of that name.
    void* symbol(const char* name) const noexcept;

private:
    void* module_ = nullptr;
};

} // namespace platform
