/*
 * Gives the API tests a freshly reset fixture world, an initialised library and an open system,
 * then closes the library after each test. Tests go down the chain with the open helpers, from hTL
 * to an interface, a device and a stream, each taking the handle before it. The helpers report
 * failures without ending the test and then return a null handle. The library, its last error and
 * the handle map are shared by the whole process, so tests must not run side by side within it.
 */
#pragma once
#include "ModuleFixture.h"

#include "gentl_producer/GenTL_Core.h"
#include "gentl_producer/HandleMap.h"
#include "gentl_producer/LastError.h"

#include <GenTL/GenTL_producer_ext.h>
#include <gtest/gtest.h>

#include <string>

namespace ModulesTest {

// An initialised library with one open system over the default fixture world.
class ApiTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The world is reset before the library starts, so the system never sees settings left by
        // an earlier test.
        reset_world();
        ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
        ASSERT_EQ(TLOpen(&hTL), GC_ERR_SUCCESS);
    }

    void TearDown() override
    {
        // A test may have closed the library itself, and then there is nothing left to close.
        if (is_initialized())
            GCCloseLib();
    }

    static void expect_last_error(GC_ERROR code, const std::string& text)
    {
        EXPECT_EQ(last_error().code, code);
        EXPECT_EQ(std::string(last_error().text), text);
    }

    IF_HANDLE open_interface(const char* id)
    {
        IF_HANDLE hIface = nullptr;
        EXPECT_EQ(TLOpenInterface(hTL, id, &hIface), GC_ERR_SUCCESS);
        return hIface;
    }

    static DEV_HANDLE open_device(IF_HANDLE hIface, const char* id, DEVICE_ACCESS_FLAGS flags = DEVICE_ACCESS_CONTROL)
    {
        DEV_HANDLE hDevice = nullptr;
        EXPECT_EQ(IFOpenDevice(hIface, id, flags, &hDevice), GC_ERR_SUCCESS);
        return hDevice;
    }

    static DS_HANDLE open_stream(DEV_HANDLE hDevice, const std::string& id)
    {
        DS_HANDLE hStream = nullptr;
        EXPECT_EQ(DevOpenDataStream(hDevice, id.c_str(), &hStream), GC_ERR_SUCCESS);
        return hStream;
    }

    // A text answer of an info query, through the size protocol.
    template <typename Query>
    static std::string text_answer(Query&& query)
    {
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = 0;
        // The first call passes no buffer and learns only the size, the second fetches the text
        // into a string of that size.
        if (query(&type, nullptr, &size) != GC_ERR_SUCCESS)
            return "<failed>";
        std::string text(size, '\0');
        if (query(&type, text.data(), &size) != GC_ERR_SUCCESS || type != INFO_DATATYPE_STRING)
            return "<failed>";
        // The reported size includes the terminator: "dev0" answers 5 and is cut to 4. A size of 0
        // stays 0 instead of wrapping.
        text.resize(size == 0 ? 0 : size - 1);
        return text;
    }

    static bool handle_known(void* handle) { return get_handle_map()->lookup(handle).target != nullptr; }

    TL_HANDLE hTL = nullptr;
};

} // namespace ModulesTest
