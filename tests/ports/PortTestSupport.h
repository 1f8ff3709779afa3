/*
 * Gives each test an initialised library and a live port handle to a fixture module. Setup
 * initialises before registering the handle, and teardown removes the handle before closing. Tests
 * reach the port through hPort and inspect its effects through module.
 */
#pragma once
#include "FixturePortModule.h"

#include "gentl_producer/HandleMap.h"

#include <gtest/gtest.h>

#include <string>

namespace GenTL::Testing {

// The library initialised, with a fixture port module registered in the handle map.
class PortExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
        hPort = Producer::get_handle_map()->add("FixturePort", std::static_pointer_cast<Producer::IHandleTarget>(module),
                                                 Producer::handle_kind_remote_device_port);
    }
    void TearDown() override
    {
        Producer::get_handle_map()->remove(hPort);
        GCCloseLib();
    }

    static std::string last_error_text()
    {
        GC_ERROR code = GC_ERR_SUCCESS;
        // Starts zeroed, so the result is empty text if nothing is written.
        char text[256] = {};
        size_t size = sizeof text;
        GCGetLastError(&code, text, &size);
        return text;
    }

    std::string url()
    {
        size_t size = 0;
        EXPECT_EQ(GCGetPortURL(hPort, nullptr, &size), GC_ERR_SUCCESS);
        // The filler is not NUL, so the cut below relies on terminators the call wrote itself.
        std::string text(size, '\x7f');
        EXPECT_EQ(GCGetPortURL(hPort, text.data(), &size), GC_ERR_SUCCESS);
        return text.substr(0, text.find('\0'));
    }

    std::shared_ptr<FixturePortModule> module = std::make_shared<FixturePortModule>();
    PORT_HANDLE hPort = nullptr;
};

} // namespace GenTL::Testing
