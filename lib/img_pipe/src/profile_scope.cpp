/*
 * Measures nested scopes per thread and turns them into a report. Entering a scope finds or adds a
 * node by name under the current one and makes it current; leaving adds the elapsed time and steps
 * back to the parent, so calls must pair up in nesting order. Nodes live in a fixed array inside
 * the profiler, which allocates nothing while measuring.
 */
#include "img_pipe/profile_scope.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <utility>

namespace img_pipe {
namespace {

thread_local scope_profiler* installed_profiler = nullptr;

profiler_node* find_or_add_scope(scope_profiler& profiler, profiler_node* (&slots)[profiler_max_children],
                                 const char* name, size_t length, int64_t now) noexcept
{
    // Slots fill from the front, so the first null one means the name is new here. The same name
    // under another parent gets a node of its own.
    for (auto& slot : slots) {
        if (slot == nullptr) {
            if (profiler.node_count >= static_cast<int64_t>(profiler_max_nodes))
                return nullptr;
            auto& node = profiler.nodes[profiler.node_count++];
            const size_t kept = std::min(length, profiler_max_name);
            std::memcpy(node.name, name, kept);
            node.name_length = static_cast<int64_t>(kept);
            node.parent = profiler.current;
            node.start_us = now;
            slot = &node;
            return slot;
        }
        if (slot->name_length == static_cast<int64_t>(length) && std::memcmp(slot->name, name, length) == 0) {
            slot->start_us = now;
            return slot;
        }
    }
    return nullptr;
}

void append_records(const profiler_node& node, int32_t depth, std::vector<profile_record>& records)
{
    int64_t children_us = 0;
    for (const auto* child : node.children) {
        if (child == nullptr)
            break;
        children_us += child->total_us;
    }
    // The parent is recorded before its children. With a total of 100 and children of 30 and 20,
    // its own time is 50.
    records.push_back({std::string(node.name, static_cast<size_t>(node.name_length)), node.total_us,
                       node.total_us - children_us, node.count, depth});
    for (const auto* child : node.children) {
        if (child == nullptr)
            break;
        append_records(*child, depth + 1, records);
    }
}

} // namespace

scope_profiler* create_scope_profiler() noexcept
{
    auto* profiler = new (std::nothrow) scope_profiler;
    reset_scope_profiler(profiler);
    return profiler;
}

void destroy_scope_profiler(scope_profiler* profiler) noexcept
{
    delete profiler;
}

// Zeroing also clears nodes of scopes still open, so reset only when none is.
void reset_scope_profiler(scope_profiler* profiler) noexcept
{
    if (profiler != nullptr)
        std::memset(static_cast<void*>(profiler), 0, sizeof(scope_profiler));
}

// Returns the previous profiler so that the caller can put it back; ownership does not change.
scope_profiler* set_thread_profiler(scope_profiler* profiler) noexcept
{
    return std::exchange(installed_profiler, profiler);
}

scope_profiler* get_thread_profiler() noexcept
{
    return installed_profiler;
}

bool is_profiling_active() noexcept
{
    return installed_profiler != nullptr;
}

profiler_node* enter_profile_scope(scope_profiler& profiler, const char* name, size_t length) noexcept
{
    const int64_t now = profiler_now_us();
    auto& slots = profiler.current != nullptr ? profiler.current->children : profiler.roots;
    auto* node = find_or_add_scope(profiler, slots, name, length, now);
    // When no node can be had, the current one stays, and deeper scopes attach to it.
    if (node != nullptr)
        profiler.current = node;
    return node;
}

void leave_profile_scope(profiler_node* node) noexcept
{
    // Uses the profiler installed now, so it must be the one the scope was entered with.
    auto* profiler = installed_profiler;
    if (profiler == nullptr || node == nullptr)
        return;
    node->total_us += profiler_now_us() - node->start_us;
    node->count += 1;
    profiler->current = node->parent;
}

int64_t profiler_now_us() noexcept
{
    const auto since_epoch = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() / 1000;
}

std::vector<std::vector<profile_record>> collect_profile_report(const scope_profiler* profiler)
{
    std::vector<std::vector<profile_record>> report;
    if (profiler == nullptr)
        return report;
    for (const auto* root : profiler->roots) {
        if (root == nullptr)
            break;
        auto& records = report.emplace_back();
        append_records(*root, 0, records);
    }
    return report;
}

} // namespace img_pipe
