/*
 * Lays out the test registers behind the other registers of the remote device, at compile time. An
 * address is not stored: test_register_address adds up the padded lengths of the rows before it,
 * so the order and the lengths in test_registers decide every address.
 */
#pragma once
#include "virtual_camera/features/RemoteDeviceRegisterTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The test registers in declaration order, after every other register of the remote device.
struct test_register_row {
    std::string_view name;
    uint32_t length;
};

// Moving, adding or resizing a row shifts the registers after it. The names are looked up as they
// are spelled here.
inline constexpr std::array<test_register_row, 28> test_registers{{
    {"BoolARegister", 1},
    {"IntegerReadAccessDenied", 4},
    {"FloatReadAccessDenied", 4},
    {"ReadsFailRegister", 1},
    {"IntReadCanFailRegister", 4},
    {"FloatReadCanFailRegister", 4},
    {"BoolReadCanFailRegister", 1},
    {"EnumReadCanFailRegister", 4},
    {"StringReadCanFailRegister", 16},
    {"IntWriteWillFailRegister", 4},
    {"FloatWriteWillFailRegister", 4},
    {"BoolWriteWillFailRegister", 1},
    {"PollInterval100Register", 8},
    {"PollInterval1000Register", 8},
    {"BoolReadAccessDeniedRegisger", 1},
    {"BoolWriteAccessDeniedRegister", 1},
    {"CommandAlwaysFailsRegister", 1},
    {"IncrementCounterRegister", 1},
    {"PseudoCommandRegister", 8},
    {"Counter", 8},
    {"AsyncCommandRegister", 1},
    {"StringRead0123456789", 16},
    {"StringReadAccessDenied", 16},
    {"StringMaximumSize128", 128},
    {"StringWriteAccessDenied", 16},
    {"EnumReadAccessDeniedRegister", 4},
    {"EnumWriteAccessDeniedRegister", 4},
    {"Register9", 9},
}};

inline constexpr uint64_t test_register_start =
    VirtualCamera::remote_register_address(VirtualCamera::remote_device_registers.size());

constexpr uint64_t test_register_address(std::size_t index) noexcept
{
    // Each length is rounded up to a multiple of 4. Index 1 lies 4 bytes after the start, as the
    // 1-byte row before it takes 4; the last row, index 27, lies 296 bytes after it. An index of
    // 28 or more gives the end of the block.
    uint64_t address = test_register_start;
    for (std::size_t i = 0; i < index && i < test_registers.size(); ++i)
        address += (test_registers[i].length + 3u) / 4u * 4u;
    return address;
}

static_assert(test_register_address(test_registers.size()) - test_register_start == 308);
