#pragma once
#include "ModulePort.h"

#include "gentl_producer/LastError.h"

namespace ModuleFeaturesTest {

// The port exports of the producer linked into the test, and this thread's last error.
inline PortApi linked_port_api()
{
    return {{GenTL::GCGetNumPortURLs, GenTL::GCGetPortURL, GenTL::GCReadPort, GenTL::GCWritePort},
            [] { return std::string(GenTL::last_error().text); }};
}

} // namespace ModuleFeaturesTest
