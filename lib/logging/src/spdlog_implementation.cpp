// spdlog's out-of-line parts: the registry with its default console logger, loggers, the pattern formatter and the
// sink base the producer's and the tests' sinks derive from.
#include <spdlog/common-inl.h>
#include <spdlog/details/backtracer-inl.h>
#include <spdlog/details/log_msg-inl.h>
#include <spdlog/details/log_msg_buffer-inl.h>
#include <spdlog/details/os-inl.h>
#include <spdlog/details/periodic_worker-inl.h>
#include <spdlog/details/registry-inl.h>
#include <spdlog/logger-inl.h>
#include <spdlog/pattern_formatter-inl.h>
#include <spdlog/sinks/base_sink-inl.h>
#include <spdlog/sinks/sink-inl.h>
#include <spdlog/sinks/stdout_color_sinks-inl.h>
#include <spdlog/spdlog-inl.h>
// The colour console sink that spdlog's header declares for the system: the Windows console's, or ANSI escapes.
#ifdef _WIN32
#include <spdlog/sinks/wincolor_sink-inl.h>
#else
#include <spdlog/sinks/ansicolor_sink-inl.h>
#endif

#include <mutex>

// The console sinks of the default logger are instantiated above, where the registry makes it; the producer's own
// sinks derive from this one.
template class SPDLOG_API spdlog::sinks::base_sink<std::mutex>;
