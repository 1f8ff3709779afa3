#pragma once
#include "util/RegisterMapEntry.h"

namespace GenTL::Producer::Util {

// A register whose every write runs an action; it cannot be read.
struct RegCommand final : RegisterMapEntry {
    CommandAction execute;

    explicit RegCommand(CommandAction execute) : execute(std::move(execute)) {}

    Error read(uint64_t offset, std::byte* buffer, size_t& size) const override;
    Error write(uint64_t offset, const std::byte* buffer, size_t& size) const override;
};

} // namespace GenTL::Producer::Util
