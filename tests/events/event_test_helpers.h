#pragma once
#include "gentl_producer/ModuleInterfaces.h"

#include <gtest/gtest.h>

namespace EventsTest {

// The oldest record of an event whose records are of type Record.
template <typename Record>
Record pop(GenTL::Producer::IEvent& event)
{
    Record record{};
    size_t size = sizeof record;
    EXPECT_TRUE(event.GetData(&record, &size, 0).ok());
    EXPECT_EQ(size, sizeof record);
    return record;
}

template <typename T>
T info(GenTL::Producer::IEvent& event, GenTL::EVENT_INFO_CMD cmd)
{
    GenTL::INFO_DATATYPE type = 0;
    T value{};
    size_t size = sizeof value;
    EXPECT_TRUE(event.GetInfo(cmd, &type, &value, &size).ok());
    return value;
}

} // namespace EventsTest
