#pragma once
#include "event_fixture_module.h"

#include "gentl_producer/HandleMap.h"

#include <GenTL/GenTL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace EventsTest {

// The library initialised, with a fixture module and a port-like object under handles of their own.
class EventExportsTest : public ::testing::Test {
public:
    // A kind no export takes directly: every lookup of the module goes through the dynamic cast.
    static constexpr int32_t fixture_kind = 2;

    void SetUp() override
    {
        ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
        open_module();
        hPort = get_handle_map()->add("fixture_remotePortId", port, handle_kind_remote_device_port);
    }

    void TearDown() override
    {
        close_module();
        get_handle_map()->remove(hPort);
        EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
    }

    void open_module()
    {
        close_module();
        module = std::make_shared<FixtureModule>();
        hModule = get_handle_map()->add("fixture", module, fixture_kind);
    }

    // As a module's parent closes it: the handle goes, then the module with its events.
    void close_module()
    {
        if (module == nullptr)
            return;
        get_handle_map()->remove(hModule);
        module.reset();
    }

    EVENT_HANDLE register_event(EVENT_TYPE type = EVENT_MODULE)
    {
        EVENT_HANDLE hEvent = nullptr;
        EXPECT_EQ(GCRegisterEvent(hModule, type, &hEvent), GC_ERR_SUCCESS);
        return hEvent;
    }

    struct Failure {
        GC_ERROR code;
        std::string text;
    };
    static Failure last_error()
    {
        Failure failure{GC_ERR_SUCCESS, std::string(256, '\0')};
        size_t size = failure.text.size();
        EXPECT_EQ(GCGetLastError(&failure.code, failure.text.data(), &size), GC_ERR_SUCCESS);
        failure.text.resize(size - 1);
        return failure;
    }

    std::shared_ptr<FixtureModule> module;
    std::shared_ptr<FixturePort> port = std::make_shared<FixturePort>();
    void* hModule = nullptr;
    void* hPort = nullptr;
};

} // namespace EventsTest
