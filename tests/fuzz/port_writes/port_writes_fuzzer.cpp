// Random writes to every module's port, the remote device's included, on a freshly opened producer:
// records of (port, address, length, bytes). The producer must answer a code, and closing it must
// leave no handle or object behind.
#include "FirstDevice.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace GenTL;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Testing::LinkedProducer gentl;
    const Testing::FirstDevice opened = Testing::open_first_device(gentl);
    const std::array<PORT_HANDLE, 5> ports{opened.system, opened.iface, opened.device, opened.stream,
                                          opened.remote};

    // Record: port (1), address (8), length (1), then that many bytes.
    std::vector<uint8_t> bytes;
    while (size >= 10) {
        const PORT_HANDLE port = ports[data[0] % ports.size()];
        uint64_t address = 0;
        std::memcpy(&address, data + 1, sizeof address);
        size_t count = std::min<size_t>(data[9], size - 10);
        bytes.assign(data + 10, data + 10 + count);
        size_t written = count;
        const GC_ERROR code = gentl.GCWritePort(port, address, bytes.empty() ? nullptr : bytes.data(), &written);
        if (code > 0 || (code < GC_ERR_AMBIGUOUS && code > GC_ERR_CUSTOM_ID) || written > count)
            std::abort();
        data += 10 + count;
        size -= 10 + count;
    }
    gentl.GCCloseLib();
    if (gentl.HandleMapCount() != 0 || gentl.ObjectTrackerCount() != 0)
        std::abort();
    return 0;
}
