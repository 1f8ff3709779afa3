/*
 * Lists the remote device's registers with their lengths and works out each one's address from its
 * place in the list. Nothing is stored as an address: `remote_register_address` adds up the
 * rounded lengths of the rows before the one asked for. Inserting, removing or resizing a row can
 * therefore move every row after it. The declaring functions do not read this table, so their
 * order and lengths have to be kept equal to it by hand. The assertions at the end check the
 * arithmetic at compile time.
 */
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace VirtualCamera {

// Consumers cache addresses, so the order of this table never changes: a new register goes at the end.
struct remote_register_row {
    // Stored in full because it cannot be derived from the feature: the endings vary between
    // `Register`, `_Register` and `_Reg`, and ChunkImageSize has none.
    std::string_view register_name;
    // The unrounded length: 1 for a `bool` such as LineInverter, 4 for an `int32_t` such as
    // LineMode. Padding is added only in the address calculation.
    uint32_t length; // bytes
    std::string_view feature;
};

// Address of the first row; changing it moves all the others by the same amount.
inline constexpr uint64_t remote_device_register_start = 0x0D120000;

// Every register of the remote device in declaration order, which fixes its address.
inline constexpr std::array<remote_register_row, 70> remote_device_registers{{
    {"AcquisitionStartRegister", 1, "AcquisitionStart"},
    {"AcquisitionStopRegister", 1, "AcquisitionStop"},
    {"TLParamsLockedRegister", 4, "TLParamsLocked"},
    {"WidthRegister", 4, "Width"},
    {"HeightRegister", 4, "Height"},
    {"BinningHorizontal_Register", 4, "BinningHorizontal"},
    {"BinningVertical_Register", 4, "BinningVertical"},
    {"DecimationHorizontal_Register", 4, "DecimationHorizontal"},
    {"DecimationVertical_Register", 4, "DecimationVertical"},
    {"PixelFormatRegister", 4, "PixelFormat"},
    {"AcquisitionFrameRateRegister", 4, "AcquisitionFrameRate"},
    {"DeviceResetRegister", 1, "DeviceReset"},
    {"ChunkModeActiveRegister", 1, "ChunkModeActive"},
    {"ChunkSelectorRegister", 4, "ChunkSelector"},
    {"ChunkEnableRegister", 1, "ChunkEnable"},
    {"PayloadSizeRegister", 4, "PayloadSize"},
    {"TriggerModeRegister", 4, "TriggerMode"},
    {"TriggerSoftwareRegister", 1, "TriggerSoftware"},
    {"GeneratorSourcePath_Register", 4096, "GeneratorSourcePath"},
    {"GeneratorSourceUpdateDimensions_Register", 1, "GeneratorSourceUpdateDimensions"},
    {"GenerateNewDataRegister", 1, "GenerateNewData"},
    {"GeneratorShowDeviceOverlay_Register", 1, "GeneratorShowDeviceOverlay"},
    {"GeneratorTransformEnable_Register", 1, "GeneratorTransformEnable"},
    {"DeviceUserIDRegister", 16, "DeviceUserID"},
    {"TestEventGenerateRegister", 1, "TestEventGenerate"},
    {"ReverseX_Register", 1, "ReverseX"},
    {"ReverseY_Register", 1, "ReverseY"},
    {"ExposureTime_Register", 8, "ExposureTime"},
    {"Gain_Register", 8, "Gain"},
    {"Gamma_Register", 8, "Gamma"},
    {"UserSetSelector_Register", 4, "UserSetSelector"},
    {"UserSetLoad_Register", 1, "UserSetLoad"},
    {"UserSetSave_Register", 1, "UserSetSave"},
    {"UserSetDefault_Register", 4, "UserSetDefault"},
    {"DeviceLinkThroughputLimitMode_Register", 4, "DeviceLinkThroughputLimitMode"},
    {"DeviceLinkThroughputLimit_Register", 8, "DeviceLinkThroughputLimit"},
    {"ResultingFrameRate_Reg", 4, "ResultingFrameRate"},
    {"OffsetX_Register", 4, "OffsetX"},
    {"OffsetY_Register", 4, "OffsetY"},
    {"BlackLevel_Register", 4, "BlackLevel"},
    {"ExposureAuto_Register", 4, "ExposureAuto"},
    {"ExposureAutoReference_Register", 4, "ExposureAutoReference"},
    {"ExposureAutoLowerLimit_Register", 8, "ExposureAutoLowerLimit"},
    {"ExposureAutoUpperLimit_Register", 8, "ExposureAutoUpperLimit"},
    {"ExposureAutoUpperLimitAuto_Register", 1, "ExposureAutoUpperLimitAuto"},
    {"GainAuto_Register", 4, "GainAuto"},
    {"GainAutoLowerLimit_Register", 8, "GainAutoLowerLimit"},
    {"GainAutoUpperLimit_Register", 8, "GainAutoUpperLimit"},
    {"TriggerActivation_Register", 4, "TriggerActivation"},
    {"TriggerSource_Register", 4, "TriggerSource"},
    {"TriggerDelay_Register", 8, "TriggerDelay"},
    {"TriggerDebouncer_Register", 8, "TriggerDebouncer"},
    {"LineSelector_Register", 4, "LineSelector"},
    {"LineMode_Register", 4, "LineMode"},
    {"LineInverter_Register", 1, "LineInverter"},
    {"LineStatus_Register", 1, "LineStatus"},
    {"LineStatusInvalidate_Register", 1, "LineStatusInvalidate"},
    {"LineSource_Register", 4, "LineSource"},
    {"LineFormat_Register", 4, "LineFormat"},
    {"UserOutputSelector_Register", 4, "UserOutputSelector"},
    {"UserOutputValue_Register", 1, "UserOutputValue"},
    {"StrobeEnable_Register", 4, "StrobeEnable"},
    {"StrobePolarity_Register", 4, "StrobePolarity"},
    {"StrobeOperation_Register", 4, "StrobeOperation"},
    {"VignetteEnable_Register", 1, "VignetteEnable"},
    {"VignetteParamAmount_Register", 4, "VignetteParamAmount"},
    {"VignetteParamPower_Register", 4, "VignetteParamPower"},
    {"VignetteParamInnerOffset_Register", 4, "VignetteParamInnerOffset"},
    {"VignetteParamOuterOffset_Register", 4, "VignetteParamOuterOffset"},
    {"ChunkImageSize", 8, "ChunkImage"},
}};

// The address the register map gives the row: each register starts where the one before ends, rounded up
// to a multiple of 4.
constexpr uint64_t remote_register_address(std::size_t index) noexcept
{
    // For example, WidthRegister has index 3, and the rows before it have lengths 1, 1 and 4. Each
    // takes 4 bytes, so its address is 0x0D12000C.
    uint64_t address = remote_device_register_start;
    // The second condition stops at the table's end, so an index of 70 or more gives the first
    // address after the last register and never reads outside the array. Adding 3 before dividing
    // rounds up: 1 becomes 4, 16 stays 16.
    for (std::size_t i = 0; i < index && i < remote_device_registers.size(); ++i)
        address += (remote_device_registers[i].length + 3u) / 4u * 4u;
    return address;
}

// A 1-byte register still takes up 4 bytes.
static_assert(remote_register_address(1) == remote_device_register_start + 4);
// Row 18 is GeneratorSourcePath, whose 4096 bytes need no padding. A row slipped in before it
// would put a short register at index 18 and fail here; two short rows swapped would not be
// noticed.
static_assert(remote_register_address(19) == remote_register_address(18) + 4096);

} // namespace VirtualCamera
