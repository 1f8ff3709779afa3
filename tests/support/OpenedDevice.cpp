/*
 * Walks from library initialisation down to an open data stream, storing each handle in
 * OpenedDevice as it is obtained. Each step needs the handle from an earlier one, so the order is
 * fixed. The first failure returns at once, leaving the handles of later steps null, and nothing
 * is closed here.
 */
#include "OpenedDevice.h"

namespace GenTL::Testing {

using Consumer::id_text;

void open_first_device(const Consumer::ProducerModule& gentl, OpenedDevice& opened)
{
    ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.TLOpen(&opened.system), GC_ERR_SUCCESS);
    // The list is refreshed before index 0 is asked for, since IDs are read from the list of the
    // last update.
    ASSERT_EQ(gentl.TLUpdateInterfaceList(opened.system, nullptr, 0), GC_ERR_SUCCESS);
    const std::string interface_id =
        id_text([&](char* text, size_t* size) { return gentl.TLGetInterfaceID(opened.system, 0, text, size); });
    ASSERT_EQ(gentl.TLOpenInterface(opened.system, interface_id.c_str(), &opened.interface), GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.IFUpdateDeviceList(opened.interface, nullptr, 0), GC_ERR_SUCCESS);
    uint32_t devices = 0;
    ASSERT_EQ(gentl.IFGetNumDevices(opened.interface, &devices), GC_ERR_SUCCESS);
    // Index 0 is used next, which needs at least one device.
    ASSERT_GT(devices, 0u);
    opened.device_id =
        id_text([&](char* text, size_t* size) { return gentl.IFGetDeviceID(opened.interface, 0, text, size); });
    ASSERT_EQ(gentl.IFOpenDevice(opened.interface, opened.device_id.c_str(), DEVICE_ACCESS_CONTROL, &opened.device),
              GC_ERR_SUCCESS);
    ASSERT_EQ(gentl.DevGetPort(opened.device, &opened.port), GC_ERR_SUCCESS);
    const std::string stream_id =
        id_text([&](char* text, size_t* size) { return gentl.DevGetDataStreamID(opened.device, 0, text, size); });
    ASSERT_EQ(gentl.DevOpenDataStream(opened.device, stream_id.c_str(), &opened.stream), GC_ERR_SUCCESS);
}

} // namespace GenTL::Testing
