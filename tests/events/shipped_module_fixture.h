/*
 * Opens a chain of modules in the producer library before each test, so that a test can begin at
 * whichever handle it needs. Each level is opened from the handle above it, using the identifier
 * found at index 0, and the handles stay in public members for the tests to use.
 */
#pragma once
#include "BuiltProducer.h"

#include <gtest/gtest.h>

#include <string>

namespace EventsTest {

using namespace GenTL;
using GenTL::Testing::BuiltProducer;

// The shipped producer module as a consumer drives it: the library initialised and one module
// of each kind open, with the device's remote port.
class ShippedModuleEvents : public ::testing::Test {
public:
    // The order is fixed, as each call needs the handle from an earlier one. ASSERT_EQ returns at
    // the first failure, so no later call runs on a handle that was not opened.
    void SetUp() override
    {
        ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
        ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
        const std::string interface_id = id([&](char* s, size_t* n) { return gentl.TLGetInterfaceID(hTL, 0, s, n); });
        ASSERT_EQ(gentl.TLOpenInterface(hTL, interface_id.c_str(), &hIface), GC_ERR_SUCCESS);
        const std::string device_id = id([&](char* s, size_t* n) { return gentl.IFGetDeviceID(hIface, 0, s, n); });
        ASSERT_EQ(gentl.IFOpenDevice(hIface, device_id.c_str(), DEVICE_ACCESS_CONTROL, &hDevice), GC_ERR_SUCCESS);
        ASSERT_EQ(gentl.DevGetPort(hDevice, &hPort), GC_ERR_SUCCESS);
        const std::string stream_id = id([&](char* s, size_t* n) { return gentl.DevGetDataStreamID(hDevice, 0, s, n); });
        ASSERT_EQ(gentl.DevOpenDataStream(hDevice, stream_id.c_str(), &hStream), GC_ERR_SUCCESS);
    }

    void TearDown() override { EXPECT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS); }

    // An identifier through the size protocol.
    template <typename Query>
    static std::string id(Query&& query)
    {
        // The first call reports the size including the terminator, the second fills the text, and
        // the resize drops the terminator: size 3 leaves two characters. Size 0 is handled apart
        // because size - 1 would wrap around.
        size_t size = 0;
        EXPECT_EQ(query(nullptr, &size), GC_ERR_SUCCESS);
        std::string text(size, '\0');
        EXPECT_EQ(query(text.data(), &size), GC_ERR_SUCCESS);
        text.resize(size == 0 ? 0 : size - 1);
        return text;
    }

    EVENT_HANDLE register_event(void* hModule, EVENT_TYPE type)
    {
        EVENT_HANDLE hEvent = nullptr;
        EXPECT_EQ(gentl.GCRegisterEvent(hModule, type, &hEvent), GC_ERR_SUCCESS);
        return hEvent;
    }

    BuiltProducer gentl;
    TL_HANDLE hTL = nullptr;
    IF_HANDLE hIface = nullptr;
    DEV_HANDLE hDevice = nullptr;
    PORT_HANDLE hPort = nullptr;
    DS_HANDLE hStream = nullptr;
};

} // namespace EventsTest
