#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace img_pipe {

inline constexpr size_t profiler_max_nodes = 128;
inline constexpr size_t profiler_max_children = 32;
inline constexpr size_t profiler_max_name = 127;

// One distinct path of scope names.
struct profiler_node
{
    char name[profiler_max_name + 1];
    int64_t name_length;
    profiler_node* parent;
    int64_t total_us;
    int32_t count;
    profiler_node* children[profiler_max_children];
    int64_t start_us;
};

// A per-thread call tree in one fixed block: profiling allocates nothing.
struct scope_profiler
{
    int64_t node_count;
    profiler_node nodes[profiler_max_nodes];
    profiler_node* roots[profiler_max_children];
    profiler_node* current;
};

struct profile_record
{
    std::string name;
    int64_t total_us = 0;
    int64_t self_us = 0;
    int32_t count = 0;
    int32_t depth = 0;
};

// A zeroed profiler, or null when it cannot be allocated.
scope_profiler* create_scope_profiler() noexcept;
void destroy_scope_profiler(scope_profiler* profiler) noexcept;
void reset_scope_profiler(scope_profiler* profiler) noexcept;

// Installs a profiler on the calling thread; returns the one installed before.
scope_profiler* set_thread_profiler(scope_profiler* profiler) noexcept;
scope_profiler* get_thread_profiler() noexcept;
bool is_profiling_active() noexcept;

// The profiler installed on the calling thread, or null: the hook the pipeline's scopes test.
inline scope_profiler* thread_profiler() noexcept
{
    return get_thread_profiler();
}

// Opens a scope under the current one; null, with nothing left open, when the tree has no room for it.
profiler_node* enter_profile_scope(scope_profiler& profiler, const char* name, size_t length) noexcept;
void leave_profile_scope(profiler_node* node) noexcept;

int64_t profiler_now_us() noexcept;

// One list per root scope, depth first.
std::vector<std::vector<profile_record>> collect_profile_report(const scope_profiler* profiler);

// A named scope on the calling thread's profiler, closed on every way out; does nothing while none is installed.
class profile_scope {
public:
    explicit profile_scope(std::string_view name) noexcept
    {
        if (auto* profiler = get_thread_profiler())
            node_ = enter_profile_scope(*profiler, name.data(), name.size());
    }
    ~profile_scope()
    {
        if (node_ != nullptr)
            leave_profile_scope(node_);
    }
    profile_scope(const profile_scope&) = delete;
    profile_scope& operator=(const profile_scope&) = delete;

private:
    profiler_node* node_ = nullptr;
};

} // namespace img_pipe
