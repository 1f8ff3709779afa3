#pragma once
#include <spdlog/logger.h>

#include <cstdint>
#include <memory>
#include <string>

// The producer's one logger and its two slots: the general slot for warnings and errors, the
// category slot for call traces, which pass only for the categories enabled in the trace mask.
namespace GenTL::Producer {

using LoggerPtr = std::shared_ptr<spdlog::logger>;

// Trace categories (bits of the trace mask).
inline constexpr uint32_t trace_category_api_calls = 1;
inline constexpr uint32_t trace_category_buffers = 2;

// A logger named `name` writing to the debugger output, registered with the logging library.
LoggerPtr create_logger(const std::string& name);

// The first call creates the process's logger; every call fills both slots with it again.
// Names of later calls are ignored.
void init_logging(const std::string& name);

void set_loggers(LoggerPtr general, LoggerPtr category);
void set_trace_mask(uint32_t mask) noexcept;

// The general logger when it admits `level`, else nothing.
LoggerPtr logger_for_level(spdlog::level::level_enum level);
// The category logger when `category` is enabled in the mask and the logger admits `level`.
// With the mask 0 this is a single atomic test.
LoggerPtr logger_for_category(uint32_t category, spdlog::level::level_enum level);

LoggerPtr api_trace_entry_logger();
LoggerPtr api_trace_exit_logger();

// Keeps every C API source file in a static link of the core.
void force_link_all();

} // namespace GenTL::Producer
