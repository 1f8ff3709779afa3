/*
 * Opens the loaded producer's modules one inside the other for a test. Each open method below the
 * system first runs the one above it, so a test calls only the deepest it needs and finds the
 * handles in the members. The registry has to be set up before that call, because it also
 * initialises the library.
 */
#pragma once
#include "BuiltProducer.h"
#include "ModulePort.h"

#include <gtest/gtest.h>

#include <string>

// The loaded producer opened down to the module a test needs, with the registry set up first.
namespace ModuleFeaturesTest {

using GenTL::Consumer::ProducerModule;
using GenTL::Testing::BuiltProducer;

// The port exports of the loaded producer and its last error.
inline PortApi producer_port_api(ProducerModule& gentl)
{
    // The lambda keeps a reference, so the producer must outlive each PortApi and ModulePort made
    // from it.
    return {{gentl.GCGetNumPortURLs, gentl.GCGetPortURL, gentl.GCReadPort, gentl.GCWritePort},
            [&gentl] { return gentl.last_error().text; }};
}

class ProducerChain : public testing::Test {
protected:
    void TearDown() override
    {
        // hTL stays null in a test that never opened the system; the library was not initialised
        // then, and there is nothing to close.
        if (hTL != nullptr)
            gentl.GCCloseLib();
    }

    // One interface of the TL type holding `devices` devices with serial numbers and versions,
    // instead of the default registry.
    void set_up_registry(const char* tl_type, int devices)
    {
        gentl.DoResetEnumeration(tl_type);
        for (int i = 0; i < devices; ++i)
            gentl.DoAddDevice("ChainModel", ("SN" + std::to_string(i)).c_str(), "1.0", nullptr);
    }

    void open_system()
    {
        ASSERT_EQ(gentl.GCInitLib(), GC_ERR_SUCCESS);
        ASSERT_EQ(gentl.TLOpen(&hTL), GC_ERR_SUCCESS);
    }

    void open_interface(uint32_t index = 0)
    {
        // A failed ASSERT only returns from the function it stands in. The wrapper passes the
        // failure on, so that no call is made here with a null handle.
        ASSERT_NO_FATAL_FAILURE(open_system());
        std::string id(512, '\0');
        size_t size = id.size();
        ASSERT_EQ(gentl.TLGetInterfaceID(hTL, index, id.data(), &size), GC_ERR_SUCCESS);
        ASSERT_EQ(gentl.TLOpenInterface(hTL, id.c_str(), &hIface), GC_ERR_SUCCESS);
    }

    void open_device(uint32_t index = 0)
    {
        // The interface is the one at index 0; `index` picks only the device on it.
        ASSERT_NO_FATAL_FAILURE(open_interface());
        ASSERT_EQ(device_id(index, device_id_text), GC_ERR_SUCCESS);
        ASSERT_EQ(gentl.IFOpenDevice(hIface, device_id_text.c_str(), DEVICE_ACCESS_CONTROL, &hDevice), GC_ERR_SUCCESS);
    }

    void open_stream()
    {
        ASSERT_NO_FATAL_FAILURE(open_device());
        std::string id(512, '\0');
        size_t size = id.size();
        ASSERT_EQ(gentl.DevGetDataStreamID(hDevice, 0, id.data(), &size), GC_ERR_SUCCESS);
        // Going through c_str() cuts the 512-character buffer at its terminator, so the stored ID
        // compares equal to a plain text.
        stream_id_text = id.c_str();
        ASSERT_EQ(gentl.DevOpenDataStream(hDevice, stream_id_text.c_str(), &hStream), GC_ERR_SUCCESS);
    }

    // Returns the status instead of asserting, so a test can also ask for an index that should
    // fail. `id` is overwritten either way.
    GC_ERROR device_id(uint32_t index, std::string& id)
    {
        std::string buffer(512, '\0');
        size_t size = buffer.size();
        const GC_ERROR status = gentl.IFGetDeviceID(hIface, index, buffer.data(), &size);
        id = buffer.c_str();
        return status;
    }

    ModulePort port(PORT_HANDLE hPort) { return ModulePort(producer_port_api(gentl), hPort); }

    BuiltProducer gentl;
    TL_HANDLE hTL = nullptr;
    IF_HANDLE hIface = nullptr;
    DEV_HANDLE hDevice = nullptr;
    DS_HANDLE hStream = nullptr;
    std::string device_id_text;
    std::string stream_id_text;
};

} // namespace ModuleFeaturesTest
