#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace VirtualCamera {

// What a register does today. Consumers cache addresses, so every register is declared from the start;
// a placeholder holds a plain value of the property record or the port, or runs an action that does nothing,
// until its feature gets its own behaviour.
enum class remote_register_role : uint8_t { feature, placeholder };

struct remote_register_row {
    std::string_view register_name;
    uint32_t length; // bytes
    std::string_view feature;
    remote_register_role role;
};

inline constexpr uint64_t remote_device_register_start = 0x0D120000;

// Every register of the remote device in declaration order, which fixes its address.
inline constexpr std::array<remote_register_row, 69> remote_device_registers{{
    {"AcquisitionStartRegister", 1, "AcquisitionStart", remote_register_role::feature},
    {"AcquisitionStopRegister", 1, "AcquisitionStop", remote_register_role::feature},
    {"TLParamsLockedRegister", 4, "TLParamsLocked", remote_register_role::feature},
    {"WidthRegister", 4, "Width", remote_register_role::feature},
    {"HeightRegister", 4, "Height", remote_register_role::feature},
    {"BinningHorizontal_Register", 4, "BinningHorizontal", remote_register_role::feature},
    {"BinningVertical_Register", 4, "BinningVertical", remote_register_role::feature},
    {"DecimationHorizontal_Register", 4, "DecimationHorizontal", remote_register_role::feature},
    {"DecimationVertical_Register", 4, "DecimationVertical", remote_register_role::feature},
    {"PixelFormatRegister", 4, "PixelFormat", remote_register_role::feature},
    {"AcquisitionFrameRateRegister", 4, "AcquisitionFrameRate", remote_register_role::feature},
    {"DeviceResetRegister", 1, "DeviceReset", remote_register_role::feature},
    {"ChunkModeActiveRegister", 1, "ChunkModeActive", remote_register_role::placeholder},
    {"ChunkSelectorRegister", 4, "ChunkSelector", remote_register_role::placeholder},
    {"ChunkEnableRegister", 1, "ChunkEnable", remote_register_role::placeholder},
    {"PayloadSizeRegister", 4, "PayloadSize", remote_register_role::feature},
    {"TriggerModeRegister", 4, "TriggerMode", remote_register_role::feature},
    {"TriggerSoftwareRegister", 1, "TriggerSoftware", remote_register_role::feature},
    {"GeneratorSourcePath_Register", 4096, "GeneratorSourcePath", remote_register_role::placeholder},
    {"GeneratorSourceUpdateDimensions_Register", 1, "GeneratorSourceUpdateDimensions", remote_register_role::placeholder},
    {"GenerateNewDataRegister", 1, "GenerateNewData", remote_register_role::placeholder},
    {"GeneratorShowDeviceOverlay_Register", 1, "GeneratorShowDeviceOverlay", remote_register_role::placeholder},
    {"GeneratorTransformEnable_Register", 1, "GeneratorTransformEnable", remote_register_role::placeholder},
    {"DeviceUserIDRegister", 16, "DeviceUserID", remote_register_role::placeholder},
    {"TestEventGenerateRegister", 1, "TestEventGenerate", remote_register_role::placeholder},
    {"ReverseX_Register", 1, "ReverseX", remote_register_role::placeholder},
    {"ReverseY_Register", 1, "ReverseY", remote_register_role::placeholder},
    {"ExposureTime_Register", 8, "ExposureTime", remote_register_role::placeholder},
    {"Gain_Register", 8, "Gain", remote_register_role::placeholder},
    {"Gamma_Register", 8, "Gamma", remote_register_role::placeholder},
    {"UserSetSelector_Register", 4, "UserSetSelector", remote_register_role::placeholder},
    {"UserSetLoad_Register", 1, "UserSetLoad", remote_register_role::placeholder},
    {"UserSetSave_Register", 1, "UserSetSave", remote_register_role::placeholder},
    {"UserSetDefault_Register", 4, "UserSetDefault", remote_register_role::placeholder},
    {"DeviceLinkThroughputLimitMode_Register", 4, "DeviceLinkThroughputLimitMode", remote_register_role::placeholder},
    {"DeviceLinkThroughputLimit_Register", 8, "DeviceLinkThroughputLimit", remote_register_role::placeholder},
    {"ResultingFrameRate_Reg", 4, "ResultingFrameRate", remote_register_role::feature},
    {"OffsetX_Register", 4, "OffsetX", remote_register_role::placeholder},
    {"OffsetY_Register", 4, "OffsetY", remote_register_role::placeholder},
    {"BlackLevel_Register", 4, "BlackLevel", remote_register_role::placeholder},
    {"ExposureAuto_Register", 4, "ExposureAuto", remote_register_role::placeholder},
    {"ExposureAutoReference_Register", 4, "ExposureAutoReference", remote_register_role::placeholder},
    {"ExposureAutoLowerLimit_Register", 8, "ExposureAutoLowerLimit", remote_register_role::placeholder},
    {"ExposureAutoUpperLimit_Register", 8, "ExposureAutoUpperLimit", remote_register_role::placeholder},
    {"ExposureAutoUpperLimitAuto_Register", 1, "ExposureAutoUpperLimitAuto", remote_register_role::placeholder},
    {"GainAuto_Register", 4, "GainAuto", remote_register_role::placeholder},
    {"GainAutoLowerLimit_Register", 8, "GainAutoLowerLimit", remote_register_role::placeholder},
    {"GainAutoUpperLimit_Register", 8, "GainAutoUpperLimit", remote_register_role::placeholder},
    {"TriggerActivation_Register", 4, "TriggerActivation", remote_register_role::feature},
    {"TriggerSource_Register", 4, "TriggerSource", remote_register_role::feature},
    {"TriggerDelay_Register", 8, "TriggerDelay", remote_register_role::feature},
    {"TriggerDebouncer_Register", 8, "TriggerDebouncer", remote_register_role::feature},
    {"LineSelector_Register", 4, "LineSelector", remote_register_role::placeholder},
    {"LineMode_Register", 4, "LineMode", remote_register_role::placeholder},
    {"LineInverter_Register", 1, "LineInverter", remote_register_role::placeholder},
    {"LineStatus_Register", 1, "LineStatus", remote_register_role::placeholder},
    {"LineStatusInvalidate_Register", 1, "LineStatusInvalidate", remote_register_role::placeholder},
    {"LineSource_Register", 4, "LineSource", remote_register_role::placeholder},
    {"LineFormat_Register", 4, "LineFormat", remote_register_role::placeholder},
    {"UserOutputSelector_Register", 4, "UserOutputSelector", remote_register_role::placeholder},
    {"UserOutputValue_Register", 1, "UserOutputValue", remote_register_role::placeholder},
    {"StrobeEnable_Register", 4, "StrobeEnable", remote_register_role::placeholder},
    {"StrobePolarity_Register", 4, "StrobePolarity", remote_register_role::placeholder},
    {"StrobeOperation_Register", 4, "StrobeOperation", remote_register_role::placeholder},
    {"VignetteEnable_Register", 1, "VignetteEnable", remote_register_role::placeholder},
    {"VignetteParamAmount_Register", 4, "VignetteParamAmount", remote_register_role::placeholder},
    {"VignetteParamPower_Register", 4, "VignetteParamPower", remote_register_role::placeholder},
    {"VignetteParamInnerOffset_Register", 4, "VignetteParamInnerOffset", remote_register_role::placeholder},
    {"VignetteParamOuterOffset_Register", 4, "VignetteParamOuterOffset", remote_register_role::placeholder},
}};

// The address the register map gives the row: each register starts where the one before ends, rounded up
// to a multiple of 4.
constexpr uint64_t remote_register_address(std::size_t index) noexcept
{
    uint64_t address = remote_device_register_start;
    for (std::size_t i = 0; i < index && i < remote_device_registers.size(); ++i)
        address += (remote_device_registers[i].length + 3u) / 4u * 4u;
    return address;
}

static_assert(remote_register_address(1) == remote_device_register_start + 4);
static_assert(remote_register_address(19) == remote_register_address(18) + 4096);

} // namespace VirtualCamera
