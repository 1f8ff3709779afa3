#include "TestDeviceFixture.h"

#include <gmock/gmock.h>

#include <array>
#include <filesystem>
#include <iterator>
#include <string>

using namespace GenTL;

namespace {

// Threads of this process: a worker that was joined has left the list.
std::size_t thread_count()
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                  std::filesystem::directory_iterator{}));
}

using event_record = std::array<uint8_t, 1024>;

class AsyncCommand : public TestDevice {
protected:
    GC_ERROR start(uint8_t value = 1) { return test_write<uint8_t>("AsyncCommandRegister", value); }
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
    register_remote_device_event();
    const std::size_t before = thread_count();
    ASSERT_EQ(start(), GC_ERR_SUCCESS);
    EXPECT_EQ(thread_count(), before + 1);
    ASSERT_EQ(gentl.DevClose(device), GC_ERR_SUCCESS);
    EXPECT_EQ(thread_count(), before);
}

TEST_F(AsyncCommand, LastGCCloseLibWithinTheSecondEndsTheWorker)
{
    register_remote_device_event();
    const std::size_t before = thread_count();
    ASSERT_EQ(start(), GC_ERR_SUCCESS);
    EXPECT_EQ(thread_count(), before + 1);
    ASSERT_EQ(gentl.GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(thread_count(), before);
}

} // namespace
