#include "TestDeviceFixture.h"
#include "ThreadCount.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string>

using namespace GenTL;
using GenTL::Testing::thread_count;
using GenTL::Testing::wait_for_thread_count;

namespace {

using event_record = std::array<uint8_t, 1024>;

class AsyncCommand : public TestDevice {
protected:
    GC_ERROR start(uint8_t value = 1) { return test_write<uint8_t>("AsyncCommandRegister", value); }
    // Starts the command, closes with `close` and expects the worker gone. A worker that the close left running
    // stays listed until its second is up; one that the close joined can stay listed a moment past the join
    // (milliseconds, under qemu-user on a busy machine). So the count has until the second is up, and at least
    // half a second after the close; a close that late in the second, on a very busy machine, leaves the two alike.
    template <typename Close>
    void expect_close_ends_the_worker(Close close)
    {
        using std::chrono::steady_clock;
        register_remote_device_event();
        const std::size_t before = thread_count();
        const steady_clock::time_point second_up = steady_clock::now() + std::chrono::seconds(1);
        ASSERT_EQ(start(), GC_ERR_SUCCESS);
        EXPECT_EQ(thread_count(), before + 1);
        ASSERT_EQ(close(), GC_ERR_SUCCESS);
        const steady_clock::time_point deadline =
            std::max(second_up, steady_clock::now() + std::chrono::milliseconds(500));
        EXPECT_EQ(wait_for_thread_count(before, deadline), before) << "the worker outlived the close";
    }
    uint8_t busy()
    {
        uint8_t value = 0xFF;
        EXPECT_EQ(test_read("AsyncCommandRegister", value), GC_ERR_SUCCESS);
        return value;
    }
};

TEST_F(AsyncCommand, RunsOnceForAboutASecondThenFiresC555)
{
    const EVENT_HANDLE event = register_remote_device_event();
    ASSERT_EQ(start(), GC_ERR_SUCCESS);
    EXPECT_EQ(busy(), 1u);
    EXPECT_EQ(start(), GC_ERR_BUSY);
    EXPECT_EQ(last_error_text(), "AsyncCommand is already started");

    event_record record{};
    size_t size = record.size();
    ASSERT_EQ(gentl.EventGetData(event, record.data(), &size, 10000), GC_ERR_SUCCESS);
    char id[32] = {};
    INFO_DATATYPE type{};
    size_t id_size = sizeof id;
    ASSERT_EQ(gentl.EventGetDataInfo(event, record.data(), record.size(), EVENT_DATA_ID, &type, id, &id_size),
              GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "C555");
    std::array<uint8_t, 16> data{};
    size_t data_size = data.size();
    ASSERT_EQ(gentl.EventGetDataInfo(event, record.data(), record.size(), EVENT_DATA_VALUE, &type, data.data(),
                                     &data_size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(data_size, 0u);
    // Done before the event was queued.
    EXPECT_EQ(busy(), 0u);
    size = record.size();
    EXPECT_EQ(gentl.EventGetData(event, record.data(), &size, 0), GC_ERR_TIMEOUT) << "exactly one completion";

    EXPECT_EQ(start(0), GC_ERR_SUCCESS) << "any written value starts it again";
    EXPECT_EQ(busy(), 1u);
}

TEST_F(AsyncCommand, DevCloseWithinTheSecondEndsTheWorker)
{
    expect_close_ends_the_worker([this] { return gentl.DevClose(device); });
}

TEST_F(AsyncCommand, LastGCCloseLibWithinTheSecondEndsTheWorker)
{
    expect_close_ends_the_worker([this] { return gentl.GCCloseLib(); });
}

} // namespace
