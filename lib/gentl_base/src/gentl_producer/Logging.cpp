/*
 * Creates loggers that write to the debugger output and hands them out only for messages that pass
 * the level and, for traces, the category mask. A null result means the message is not to be
 * logged, so callers must test the pointer. One slot serves general messages and another the
 * categories; init_logging fills both with the same logger.
 */
#include "gentl_producer/Logging.h"

#include "gentl_producer/SharedSlot.h"

#include <platform/debug_output.h>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <ctime>
#include <iterator>
#include <memory>
#include <mutex>

namespace GenTL::Producer {

namespace {

// Each formatted line goes to the debugger output, attached debugger or not.
class DebugOutputSink final : public spdlog::sinks::base_sink<std::mutex> {
protected:
    // The base sink calls this with its mutex held, so formatter_ is not used by two threads at
    // once.
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        platform::write_debug_output(std::string_view(formatted.data(), formatted.size()));
    }
    void flush_() override {}
};

// "[  file.cpp:line] " (the short file name right-aligned in 24 characters, the line left-aligned in 4), or
// nothing for a line logged without its source location.
class SourceLocationFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override
    {
        if (msg.source.empty())
            return;
        std::string_view file(msg.source.filename);
        // For "src/a/Foo.cpp" the last slash is at 5, so 6 characters go and "Foo.cpp" remains.
        // Without a slash, npos + 1 wraps to 0 and nothing is removed.
        file.remove_prefix(file.rfind('/') + 1);
        fmt::format_to(std::back_inserter(dest), "[{:>24}:{:<4}] ", file, msg.source.line);
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<SourceLocationFlag>(); }
};

// Starts at 0, which blocks every category until set_trace_mask is called.
std::atomic<uint32_t> trace_mask{0};

struct LoggingState {
    LoggerPtr holder;
    SharedSlot<spdlog::logger> general;
    SharedSlot<spdlog::logger> category;
};

LoggingState& logging_state()
{
    static LoggingState state;
    return state;
}

bool admits(const LoggerPtr& logger, spdlog::level::level_enum level)
{
    return logger && logger->should_log(level);
}

} // namespace

LoggerPtr create_logger(const std::string& name)
{
    auto logger = std::make_shared<spdlog::logger>(name, std::make_shared<DebugOutputSink>());
    // Has to precede set_formatter, because it installs spdlog's global formatter on the logger.
    spdlog::initialize_logger(logger);
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag is added before set_pattern, which compiles the pattern at once and must already
    // know "%*".
    formatter->add_flag<SourceLocationFlag>('*').set_pattern(fmt::format("[{}] [%^%l%$] %*%v", name));
    logger->set_formatter(std::move(formatter));
    return logger;
}

// Only the first call's name counts. Later calls put that first logger back into both slots,
// replacing any given to set_loggers.
void init_logging(const std::string& name)
{
    static std::once_flag created;
    LoggingState& state = logging_state();
    std::call_once(created, [&] { state.holder = create_logger(name); });
    set_loggers(state.holder, state.holder);
}

void set_loggers(LoggerPtr general, LoggerPtr category)
{
    LoggingState& state = logging_state();
    state.general.set(std::move(general));
    state.category.set(std::move(category));
    force_link_all();
}

void set_trace_mask(uint32_t mask) noexcept
{
    trace_mask.store(mask, std::memory_order_relaxed);
}

LoggerPtr logger_for_level(spdlog::level::level_enum level)
{
    LoggerPtr logger = logging_state().general.get();
    return admits(logger, level) ? logger : nullptr;
}

LoggerPtr logger_for_category(uint32_t category, spdlog::level::level_enum level)
{
    // With mask 0x5, category 0x4 passes and 0x2 does not.
    if ((trace_mask.load(std::memory_order_relaxed) & category) == 0)
        return nullptr;
    LoggerPtr logger = logging_state().category.get();
    return admits(logger, level) ? logger : nullptr;
}

LoggerPtr api_trace_entry_logger()
{
    return logger_for_category(trace_category_api_calls, spdlog::level::trace);
}

// Exits use info and entries trace, so a logger at info level shows only the exits.
LoggerPtr api_trace_exit_logger()
{
    return logger_for_category(trace_category_api_calls, spdlog::level::info);
}

} // namespace GenTL::Producer
