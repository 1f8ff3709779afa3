#pragma once
#include <cstdint>
#include <string>

namespace VirtualCamera {

// The settable state of one virtual device: one field per remote-device feature that it backs,
// named after that feature. Enumeration fields hold the entry value of the feature.
struct device_properties {
    std::string GeneratorSourcePath; // empty: the test pattern
    int32_t Width = 1920;
    int32_t Height = 1080;
    float AcquisitionFrameRate = 30.0f;
    uint32_t PixelFormat = 0x02180015; // BGR8
    bool TriggerMode = false;
    bool ChunkModeActive = false;
    bool ChunkFrameIDActive = true;
    bool ChunkTimeStampActive = true;
    bool ReverseX = false;
    bool ReverseY = false;
    int32_t BinningHorizontal = 1;
    int32_t BinningVertical = 1;
    int32_t DecimationHorizontal = 1;
    int32_t DecimationVertical = 1;
    bool GenerateNewData = true;
    bool GeneratorSourceUpdateDimensions = true;
    bool GeneratorShowDeviceOverlay = false;
    bool GeneratorTransformEnable = true;
    double Gamma = 1.0;
    int32_t BlackLevel = 0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    int32_t DeviceLinkThroughputLimitMode = 0; // On
    int64_t DeviceLinkThroughputLimit = 1250000000;
    double ExposureTime = 10000.0;
    int32_t ExposureAuto = 2; // Continuous
    double ExposureAutoLowerLimit = 1.0;
    double ExposureAutoUpperLimit = 4000000.0;
    bool ExposureAutoUpperLimitAuto = true;
    double Gain = 0.0;
    int32_t GainAuto = 2; // Continuous
    int32_t ExposureAutoReference = 128;
    double GainAutoLowerLimit = 0.0;
    double GainAutoUpperLimit = 48.0;
    int32_t TriggerActivation = 0; // RisingEdge
    int32_t TriggerSource = 0;     // Software
    double TriggerDelay = 1.0;
    double TriggerDebouncer = 1.0;
    int32_t LineSelector = 0; // Line0
    int32_t LineMode = 0;     // Input
    bool LineInverter = false;
    bool LineStatus = false;
    int32_t LineSource = 0; // Off
    int32_t LineFormat = 0; // NoConnect
    int32_t UserOutputSelector = 0; // UserOutput0
    bool UserOutputValue = false;
    int32_t StrobeEnable = 0;
    int32_t StrobePolarity = 0;
    int32_t StrobeOperation = 0;
    bool VignetteEnable = false;
    // The flat-field filter's parameters, in its order.
    float VignetteParamAmount = 0.5f;
    float VignetteParamPower = 1.0f;
    float VignetteParamInnerOffset = 0.0f;
    float VignetteParamOuterOffset = 0.9f;

    bool operator==(const device_properties&) const = default;
};

} // namespace VirtualCamera
