#pragma once
// The producer's log as a test in the producer's own process reads it: its one logger writes each line to the
// debugger's channel (DebugOutput.h).
#include "DebugOutput.h"
#include "gentl_producer/Logging.h"

#include <gtest/gtest.h>

#include <string>

namespace GenTL::Testing {

// Runs `action` with the producer's logger at `level` and answers what it logged meanwhile.
template <typename Action>
std::string logged_at(spdlog::level::level_enum level, Action&& action)
{
    Producer::init_logging("VirtualCamera");
    const Producer::LoggerPtr logger = Producer::logger_for_level(spdlog::level::critical);
    const spdlog::level::level_enum before = logger->level();
    logger->set_level(level);
    GenTL::Testing::capture_debug_output();
    action();
    std::string lines = GenTL::Testing::captured_debug_output();
    logger->set_level(before);
    return lines;
}

} // namespace GenTL::Testing
