/*
 * Checks how the test registers behave, on a device in test mode. Some tests go through the GenApi
 * features by name, with features(); others go straight to the port with test_read, test_write or
 * the producer's own functions, where the exact code, text and bytes can be seen. The two ways
 * lead to the same registers, so a feature that is set can be checked by a raw read. The tests
 * count on start values such as a counter of 0 and TestReadsFail set.
 */
#include "TestDeviceFixture.h"

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace GenTL;
using testing::HasSubstr;

namespace {

using TestFeatures = TestDevice;

TEST_F(TestFeatures, CanFailReadsFailUntilTestReadsFailIsCleared)
{
    auto& f = features();
    std::string error;
    // No test step has set TestReadsFail yet: it is on from the start.
    EXPECT_FALSE(f.get_integer("IntReadCanFail", &error));
    EXPECT_THAT(error, HasSubstr("-1005"));
    // set() and execute() answer something that is true on failure, so ASSERT_FALSE means that the
    // write succeeded.
    ASSERT_FALSE(f.set("TestReadsFail", "false"));
    EXPECT_EQ(f.get_integer("IntReadCanFail"), 42);
    // A failed read becomes 0 here and so fails the comparison, instead of reading an empty
    // optional.
    EXPECT_FLOAT_EQ(static_cast<float>(f.get_float("FloatReadCanFail").value_or(0)), 3.14f);
    EXPECT_EQ(f.get("BoolReadCanFail"), "true");
    EXPECT_EQ(f.get("EnumReadCanFail"), "B");
    EXPECT_EQ(f.get("StringReadCanFail"), "ABC");
    ASSERT_FALSE(f.set("TestReadsFail", "true"));
    // These values were read successfully just above, so a value kept from then must not answer
    // once TestReadsFail is set again.
    EXPECT_FALSE(f.get_integer("IntReadCanFail"));
    EXPECT_FALSE(f.get("StringReadCanFail"));
}

// One raw port access that must fail. size is the register's full length and at most 16, the size
// of the buffer in the test that runs the table.
struct failing_access {
    const char* register_name;
    bool write;
    size_t size;
    GC_ERROR code;
    const char* message; // empty: the code's standard text
};

// Bytes written are zero except where a case writes a non-zero value (first byte 5, or 1.0f for the float).
const std::array<failing_access, 15> failing_accesses{{
    {"IntegerReadAccessDenied", false, 4, GC_ERR_ACCESS_DENIED, "Access Denied"},
    {"FloatReadAccessDenied", false, 4, GC_ERR_ACCESS_DENIED, "Access Denied"},
    {"IntReadCanFailRegister", false, 4, GC_ERR_ACCESS_DENIED, "Access Denied"},
    {"StringReadCanFailRegister", false, 16, GC_ERR_ACCESS_DENIED, "Access Denied"},
    {"IntWriteWillFailRegister", true, 4, GC_ERR_INVALID_VALUE, "Invalid Value specified"},
    {"FloatWriteWillFailRegister", true, 4, GC_ERR_INVALID_VALUE, "Invalid Value specified"},
    {"BoolWriteWillFailRegister", true, 1, GC_ERR_INVALID_VALUE, "Invalid Value specified"},
    {"BoolReadAccessDeniedRegisger", false, 1, GC_ERR_ACCESS_DENIED, "This read always fails"},
    {"StringReadAccessDenied", false, 16, GC_ERR_ACCESS_DENIED, "This read always fails"},
    {"EnumReadAccessDeniedRegister", false, 4, GC_ERR_ACCESS_DENIED, "This read always fails"},
    {"BoolWriteAccessDeniedRegister", true, 1, GC_ERR_ACCESS_DENIED, "This write always fails"},
    {"StringWriteAccessDenied", true, 16, GC_ERR_ACCESS_DENIED, "This write always fails"},
    {"EnumWriteAccessDeniedRegister", true, 4, GC_ERR_ACCESS_DENIED, "This write always fails"},
    {"CommandAlwaysFailsRegister", true, 1, GC_ERR_ACCESS_DENIED, "This command always fails"},
    {"IncrementCounterRegister", false, 1, GC_ERR_ACCESS_DENIED, "Access Denied"},
}};

TEST_F(TestFeatures, FailingAccessesGiveTheirCodesAndTexts)
{
    for (const auto& access : failing_accesses) {
        std::array<uint8_t, 16> bytes{};
        // The other writes set only the first byte to 5. In a little-endian float that would be a
        // number of about 7e-45, so the float register gets an ordinary 1.0 instead.
        if (access.write && access.size == 4 && std::string_view(access.register_name) == "FloatWriteWillFailRegister") {
            const float one = 1.0f;
            std::memcpy(bytes.data(), &one, sizeof one);
        } else if (access.write) {
            bytes[0] = 5;
        }
        // The port functions take the size by pointer and may change it, so they get a copy and
        // the table stays constant.
        size_t size = access.size;
        const uint64_t address = test_address_of(access.register_name);
        const GC_ERROR status = access.write ? gentl.GCWritePort(port, address, bytes.data(), &size)
                                             : gentl.GCReadPort(port, address, bytes.data(), &size);
        EXPECT_EQ(status, access.code) << access.register_name;
        // The text belongs to the last failed call of this thread, so it is read before the next
        // access. Both checks are EXPECT, so that one wrong row does not hide the rows after it.
        EXPECT_EQ(last_error_text(), access.message) << access.register_name;
    }
}

TEST_F(TestFeatures, WillFailWritesAcceptOnlyZeroAndStoreNothing)
{
    EXPECT_EQ(test_write<uint32_t>("IntWriteWillFailRegister", 0), GC_ERR_SUCCESS);
    EXPECT_EQ(test_write<uint32_t>("IntWriteWillFailRegister", 5), GC_ERR_INVALID_VALUE);
    // Negative zero has its sign bit set but equals zero, so the value has to be compared as a
    // float and not byte by byte. NaN equals nothing, zero included, and is refused.
    EXPECT_EQ(test_write<float>("FloatWriteWillFailRegister", -0.0f), GC_ERR_SUCCESS);
    EXPECT_EQ(test_write<float>("FloatWriteWillFailRegister", std::numeric_limits<float>::quiet_NaN()),
              GC_ERR_INVALID_VALUE);
    EXPECT_EQ(test_write<uint8_t>("BoolWriteWillFailRegister", 0), GC_ERR_SUCCESS);
    EXPECT_EQ(test_write<uint8_t>("BoolWriteWillFailRegister", 1), GC_ERR_INVALID_VALUE);
    // The variables start at 7, so a read that leaves them untouched cannot pass for a stored
    // zero.
    uint32_t integer = 7;
    float floating = 7;
    uint8_t boolean = 7;
    EXPECT_EQ(test_read("IntWriteWillFailRegister", integer), GC_ERR_SUCCESS);
    EXPECT_EQ(test_read("FloatWriteWillFailRegister", floating), GC_ERR_SUCCESS);
    EXPECT_EQ(test_read("BoolWriteWillFailRegister", boolean), GC_ERR_SUCCESS);
    EXPECT_EQ(integer, 0u);
    EXPECT_EQ(floating, 0.0f);
    EXPECT_EQ(boolean, 0u);
}

TEST_F(TestFeatures, CounterCountsCommandAndPseudoCommand)
{
    auto& f = features();
    ASSERT_FALSE(f.execute("IncrementCounter"));
    ASSERT_FALSE(f.execute("IncrementCounter"));
    ASSERT_FALSE(f.set("IncrementPseudoCommand", "Once"));
    // Two commands and one Once make 3. Writing Off afterwards must not count, so the value stays
    // 3.
    EXPECT_EQ(f.get_integer("Counter"), 3);
    ASSERT_FALSE(f.set("IncrementPseudoCommand", "Off"));
    EXPECT_EQ(f.get_integer("Counter"), 3);
    EXPECT_EQ(f.get("IncrementPseudoCommand"), "Off");
}

TEST_F(TestFeatures, Register9HoldsItsBytesAndTakesPartialWrites)
{
    std::array<uint8_t, 9> bytes{};
    size_t size = bytes.size();
    ASSERT_EQ(gentl.GCReadPort(port, test_address_of("Register9"), bytes.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(bytes, (std::array<uint8_t, 9>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01}));
    // Three bytes into a register of nine: the write covers the first three and must leave the
    // other six as they were.
    const std::array<uint8_t, 3> head{0xAA, 0xBB, 0xCC};
    size = head.size();
    ASSERT_EQ(gentl.GCWritePort(port, test_address_of("Register9"), head.data(), &size), GC_ERR_SUCCESS);
    // size still holds 3 from the write; without this line only three bytes would be read back.
    size = bytes.size();
    ASSERT_EQ(gentl.GCReadPort(port, test_address_of("Register9"), bytes.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(bytes, (std::array<uint8_t, 9>{0xAA, 0xBB, 0xCC, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01}));
}

TEST_F(TestFeatures, StringsReadTheirTextsAndKeepNothingWritten)
{
    std::array<char, 16> text{};
    size_t size = text.size();
    ASSERT_EQ(gentl.GCReadPort(port, test_address_of("StringRead0123456789"), text.data(), &size), GC_ERR_SUCCESS);
    // The text has 10 characters in a register of 16 bytes, so a terminating zero fits and the
    // buffer can be compared as a C string.
    EXPECT_STREQ(text.data(), "0123456789");
    std::array<char, 128> long_text;
    long_text.fill('x');
    size = long_text.size();
    EXPECT_EQ(gentl.GCWritePort(port, test_address_of("StringMaximumSize128"), long_text.data(), &size), GC_ERR_SUCCESS);
    size = long_text.size();
    ASSERT_EQ(gentl.GCReadPort(port, test_address_of("StringMaximumSize128"), long_text.data(), &size), GC_ERR_SUCCESS);
    // The buffer held only 'x' before the read, so a zero here came from the register: the write
    // was accepted but not kept.
    EXPECT_EQ(long_text[0], '\0');
}

TEST_F(TestFeatures, BoolALocksAnotherFeature)
{
    auto& f = features();
    EXPECT_TRUE(f.is_writable("IntegerLockedByBoolA"));
    ASSERT_FALSE(f.set("BoolA", "true"));
    EXPECT_FALSE(f.is_writable("IntegerLockedByBoolA"));
    // The raw read shows that setting the feature reached the register and did not only change a
    // value held on the consumer's side.
    uint8_t flag = 0;
    ASSERT_EQ(test_read("BoolARegister", flag), GC_ERR_SUCCESS);
    EXPECT_EQ(flag, 1u);
}

// The C library generator of the producer's platform, seeded 1, with one state per thread.
TEST_F(TestFeatures, PolledRegistersFollowThePerThreadGenerator)
{
    const auto first_three = [this](const char* register_name) {
        std::vector<int64_t> values;
        // Each call reads on a new thread, whose generator starts afresh. On one shared thread the
        // second register would go on with the fourth number instead of 41.
        std::thread reader([&] {
            for (int i = 0; i < 3; ++i) {
                int64_t value = -1;
                EXPECT_EQ(test_read(register_name, value), GC_ERR_SUCCESS);
                values.push_back(value);
            }
        });
        // The thread fills values by reference, so it must have ended before values is returned.
        reader.join();
        return values;
    };
    EXPECT_EQ(first_three("PollInterval100Register"), (std::vector<int64_t>{41, 18467, 6334}));
    EXPECT_EQ(first_three("PollInterval1000Register"), (std::vector<int64_t>{41, 18467, 6334}));
}

TEST_F(TestFeatures, StreamReportsTheFixedPacketLossCount)
{
    std::string error;
    // Opened on the stream handle, not the remote device's port, so the feature comes from the
    // stream's own description.
    const auto stream_features = Consumer::GenApiDevice::open(port_functions(), stream, error);
    ASSERT_TRUE(stream_features) << error;
    EXPECT_EQ(stream_features->get_integer("StreamPacketLossFrameCount"), 42);
}

} // namespace
