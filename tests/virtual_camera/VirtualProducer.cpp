/*
 * Implements the queries that tests repeat against a producer module. Listing follows one path for
 * interfaces and devices: refresh the list, take the count, read each ID by index, then ask for
 * the details by that ID. Failed calls are recorded with EXPECT and do not stop a helper, so
 * callers still get a result and must check it before relying on it.
 */
#include "VirtualProducer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace VirtualCameraTest {

using namespace GenTL;

std::vector<InterfaceView> VirtualProducer::interfaces(TL_HANDLE hTL)
{
    // The refresh comes first because count and indices refer to the list as last updated. The
    // null pointer means that no changed flag is wanted.
    EXPECT_EQ(gentl.TLUpdateInterfaceList(hTL, nullptr, 0), GC_ERR_SUCCESS);
    uint32_t count = 0;
    EXPECT_EQ(gentl.TLGetNumInterfaces(hTL, &count), GC_ERR_SUCCESS);
    std::vector<InterfaceView> views;
    for (uint32_t i = 0; i < count; ++i) {
        InterfaceView view;
        // The ID call has no type argument, so that parameter is ignored. text_answer runs the
        // query twice, first for the size and then for the text.
        view.id = text_answer([&](INFO_DATATYPE*, void* buffer, size_t* size) {
            return gentl.TLGetInterfaceID(hTL, i, static_cast<char*>(buffer), size);
        });
        // Uses view.id, so the ID must be filled in before the first call. If reading the ID
        // failed, these queries run with the "<failed: ...>" text.
        const auto info = [&](INTERFACE_INFO_CMD command) {
            return text_answer([&](INFO_DATATYPE* type, void* buffer, size_t* size) {
                return gentl.TLGetInterfaceInfo(hTL, view.id.c_str(), command, type, buffer, size);
            });
        };
        view.display_name = info(INTERFACE_INFO_DISPLAYNAME);
        view.tl_type = info(INTERFACE_INFO_TLTYPE);
        views.push_back(view);
    }
    return views;
}

std::vector<DeviceView> VirtualProducer::devices(IF_HANDLE hIface)
{
    // As with interfaces, the refresh must precede the count and the access by index.
    EXPECT_EQ(gentl.IFUpdateDeviceList(hIface, nullptr, 0), GC_ERR_SUCCESS);
    uint32_t count = 0;
    EXPECT_EQ(gentl.IFGetNumDevices(hIface, &count), GC_ERR_SUCCESS);
    std::vector<DeviceView> views;
    for (uint32_t i = 0; i < count; ++i) {
        DeviceView view;
        view.id = text_answer([&](INFO_DATATYPE*, void* buffer, size_t* size) {
            return gentl.IFGetDeviceID(hIface, i, static_cast<char*>(buffer), size);
        });
        const auto info = [&](DEVICE_INFO_CMD command) {
            return text_answer([&](INFO_DATATYPE* type, void* buffer, size_t* size) {
                return gentl.IFGetDeviceInfo(hIface, view.id.c_str(), command, type, buffer, size);
            });
        };
        view.model = info(DEVICE_INFO_MODEL);
        view.vendor = info(DEVICE_INFO_VENDOR);
        view.tl_type = info(DEVICE_INFO_TLTYPE);
        view.display_name = info(DEVICE_INFO_DISPLAYNAME);
        view.serial_number = info(DEVICE_INFO_SERIAL_NUMBER);
        views.push_back(view);
    }
    return views;
}

// Returns the handle even when opening failed; it starts as null, and the failure is recorded with
// the ID that was asked for.
IF_HANDLE VirtualProducer::open_interface(TL_HANDLE hTL, const std::string& id)
{
    IF_HANDLE hIface = nullptr;
    EXPECT_EQ(gentl.TLOpenInterface(hTL, id.c_str(), &hIface), GC_ERR_SUCCESS) << id;
    return hIface;
}

EVENT_HANDLE VirtualProducer::register_module_event(void* hModule)
{
    EVENT_HANDLE hEvent = nullptr;
    EXPECT_EQ(gentl.GCRegisterEvent(hModule, EVENT_MODULE, &hEvent), GC_ERR_SUCCESS);
    return hEvent;
}

std::vector<uint64_t> VirtualProducer::drain_event_ids(EVENT_HANDLE hEvent)
{
    return gentl.drain_event_ids(hEvent);
}

} // namespace VirtualCameraTest
