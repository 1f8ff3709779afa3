#pragma once
// Opens the first interface's first device of a loaded producer, with its remote port and first stream.
#include "GenTLConsumer.h"

#include <array>

namespace GenTL::Testing {

struct FirstDevice {
    TL_HANDLE system = nullptr;
    IF_HANDLE iface = nullptr;
    DEV_HANDLE device = nullptr;
    PORT_HANDLE remote = nullptr;
    DS_HANDLE stream = nullptr;
};

// Failures leave the later handles null; the fuzzers go on with whatever opened.
inline FirstDevice open_first_device(ProducerModule& gentl)
{
    FirstDevice opened;
    std::array<char, 256> id{};
    size_t size = id.size();
    gentl.GCInitLib();
    gentl.TLOpen(&opened.system);
    gentl.TLUpdateInterfaceList(opened.system, nullptr, 0);
    gentl.TLGetInterfaceID(opened.system, 0, id.data(), &size);
    gentl.TLOpenInterface(opened.system, id.data(), &opened.iface);
    gentl.IFUpdateDeviceList(opened.iface, nullptr, 0);
    size = id.size();
    gentl.IFGetDeviceID(opened.iface, 0, id.data(), &size);
    gentl.IFOpenDevice(opened.iface, id.data(), DEVICE_ACCESS_CONTROL, &opened.device);
    gentl.DevGetPort(opened.device, &opened.remote);
    size = id.size();
    gentl.DevGetDataStreamID(opened.device, 0, id.data(), &size);
    gentl.DevOpenDataStream(opened.device, id.data(), &opened.stream);
    return opened;
}

} // namespace GenTL::Testing
