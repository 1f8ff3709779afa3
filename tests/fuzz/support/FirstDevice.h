#pragma once
// The producer linked into the fuzzer (a sanitized module cannot be loaded into it), reached through the
// same table of functions that a consumer resolves; and the first device of its first interface.
#include <gentl_consumer/ProducerModule.h>

#include <array>

namespace GenTL::Testing {

struct LinkedProducer {
#define QRV_LINK_EXPORT(name) P##name name = &GenTL::name;
    QRV_GENTL_STANDARD_EXPORTS(QRV_LINK_EXPORT)
    QRV_GENTL_PRODUCER_EXPORTS(QRV_LINK_EXPORT)
#undef QRV_LINK_EXPORT
};

struct FirstDevice {
    TL_HANDLE system = nullptr;
    IF_HANDLE iface = nullptr;
    DEV_HANDLE device = nullptr;
    PORT_HANDLE remote = nullptr;
    DS_HANDLE stream = nullptr;
};

// Failures leave the later handles null; the fuzzers go on with whatever opened.
inline FirstDevice open_first_device(LinkedProducer& gentl)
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
