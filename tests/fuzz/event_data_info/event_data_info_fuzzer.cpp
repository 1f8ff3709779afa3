// EventGetDataInfo of the producer on arbitrary records: the first byte picks the event,
// the next four the info command, the rest is the record as EventGetData would have filled it.
#include "FirstDevice.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace GenTL;

namespace {

// Opens a device once and registers for events on its modules, keeping the handles that the fuzzer
// chooses from.
struct OpenProducer {
    Testing::LinkedProducer gentl;
    std::vector<EVENT_HANDLE> events;

    OpenProducer()
    {
        const Testing::FirstDevice opened = Testing::open_first_device(gentl);
        const std::array<std::pair<void*, EVENT_TYPE>, 8> registrations{{{opened.system, EVENT_ERROR},
                                                                         {opened.system, EVENT_MODULE},
                                                                         {opened.iface, EVENT_MODULE},
                                                                         {opened.device, EVENT_ERROR},
                                                                         {opened.device, EVENT_MODULE},
                                                                         {opened.device, EVENT_REMOTE_DEVICE},
                                                                         {opened.stream, EVENT_NEW_BUFFER},
                                                                         {opened.stream, EVENT_ERROR}}};
        // A module may refuse a type, and such a pair is skipped. The index of an event therefore
        // depends on which registrations succeeded, and so does the event that a saved input
        // selects.
        for (const auto& [owner, type] : registrations) {
            EVENT_HANDLE event = nullptr;
            if (gentl.GCRegisterEvent(owner, type, &event) == GC_ERR_SUCCESS)
                events.push_back(event);
        }
        // An empty list would also make the modulo in the fuzzer divide by zero.
        if (events.empty())
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and shared by all later ones, so the cost of opening is paid once.
    static OpenProducer producer;
    // Five bytes are the selector and the command; an input of exactly five gives an empty record,
    // passed as null.
    if (size < 5)
        return 0;
    const EVENT_HANDLE event = producer.events[data[0] % producer.events.size()];
    int32_t command = 0;
    // Copied because data + 1 need not be aligned for an int32_t; the value follows the byte order
    // of the host.
    std::memcpy(&command, data + 1, sizeof command);
    // The record in memory of exactly its size, so that any read past it is caught.
    std::vector<uint8_t> record(data + 5, data + size);
    std::array<char, 512> out{};
    // Size 0 goes with a null buffer and asks for the length only, 4 is too short for many
    // answers, and 512 gives them room.
    for (const size_t out_size : {size_t{0}, size_t{4}, out.size()}) {
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t written = out_size;
        const GC_ERROR code = producer.gentl.EventGetDataInfo(event, record.empty() ? nullptr : record.data(),
                                                               record.size(), command, &type,
                                                               out_size == 0 ? nullptr : out.data(), &written);
        // A successful call that was given a buffer may not report more bytes than it holds. The
        // size query is left out, as its answer rightly exceeds 0.
        if (code == GC_ERR_SUCCESS && out_size != 0 && written > out_size)
            std::abort();
    }
    return 0;
}
