#pragma once
#include <string_view>
#include <thread>

namespace platform {

enum class thread_priority { normal, above_normal, highest };

// Names the calling thread for debuggers and `top -H`; Linux keeps at most 15 characters.
void set_current_thread_name(std::string_view name) noexcept;

// Best effort: raising a priority usually needs privileges that a consumer's process lacks,
// so failure is ignored as it would be for an unprivileged Windows process.
void set_current_thread_priority(thread_priority priority) noexcept;

// Number of logical processors, at least 1.
unsigned processor_count() noexcept;

} // namespace platform
