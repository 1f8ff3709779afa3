#include "HostileConsumer.h"

#include "virtual_camera/features/RemoteDeviceRegisterTable.h"

#include <algorithm>
#include <array>
#include <thread>

namespace GenTL::Testing {

namespace {

bool is_gentl_code(GC_ERROR code)
{
    return code == GC_ERR_SUCCESS || (code <= GC_ERR_ERROR && code >= GC_ERR_AMBIGUOUS) || code <= GC_ERR_CUSTOM_ID;
}

// Info commands of every module, a few custom ones and some that exist nowhere.
constexpr std::array<int32_t, 16> commands{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 20, 1000, 1001, 1002, -1};

} // namespace

HostileConsumer::HostileConsumer(ProducerModule& gentl, uint32_t seed) : gentl_(gentl), random_(seed) {}

void HostileConsumer::run(int steps)
{
    check("GCInitLib", gentl_.GCInitLib());
    TL_HANDLE system = nullptr;
    check("TLOpen", gentl_.TLOpen(&system));
    add(system, Kind::system);
    for (int i = 0; i < steps && failure().empty(); ++i)
        step();
}

void HostileConsumer::step()
{
    using Action = void (HostileConsumer::*)();
    // Weighted: opening and using things more often than tearing them down.
    static constexpr std::array<Action, 20> actions{
        &HostileConsumer::open_something, &HostileConsumer::open_something, &HostileConsumer::open_something,
        &HostileConsumer::open_something, &HostileConsumer::open_something, &HostileConsumer::open_something,
        &HostileConsumer::query_something, &HostileConsumer::query_something, &HostileConsumer::port_io,
        &HostileConsumer::port_io,         &HostileConsumer::port_io,         &HostileConsumer::acquisition,
        &HostileConsumer::acquisition,     &HostileConsumer::acquisition,     &HostileConsumer::events,
        &HostileConsumer::events,          &HostileConsumer::events,          &HostileConsumer::close_something,
        &HostileConsumer::close_on_other_thread, &HostileConsumer::lifetime};
    const auto index = std::uniform_int_distribution<std::size_t>(0, actions.size() - 1)(random_);
    // The lifetime action restarts the library, rarely.
    if (actions[index] == &HostileConsumer::lifetime && random_() % 8 != 0)
        return;
    (this->*actions[index])();
}

void HostileConsumer::check(const char* call, GC_ERROR code)
{
    const std::lock_guard lock(failure_mutex_);
    if (code == GC_ERR_SUCCESS)
        ++successes_[call];
    if (failure_.empty() && !is_gentl_code(code))
        failure_ = std::string(call) + " returned " + std::to_string(code);
}

void HostileConsumer::add(void* value, Kind kind)
{
    if (value != nullptr)
        live_.push_back({value, kind});
}

void HostileConsumer::forget(void* value)
{
    // A closed handle is stale from now on; so are the handles below it (roughly: every handle of a
    // later kind), which the close ends too.
    const auto it = std::find_if(live_.begin(), live_.end(), [value](const Handle& h) { return h.value == value; });
    if (it == live_.end())
        return;
    const Kind closed = it->kind;
    const auto below = [closed, value](const Handle& h) {
        return h.value == value || (closed < Kind::port && h.kind > closed);
    };
    std::copy_if(live_.begin(), live_.end(), std::back_inserter(stale_), below);
    std::erase_if(live_, below);
}

void* HostileConsumer::pick(Kind kind)
{
    const auto roll = random_() % 100;
    if (roll < 70) {
        std::vector<void*> matching;
        for (const auto& h : live_)
            if (h.kind == kind)
                matching.push_back(h.value);
        if (!matching.empty())
            return matching[random_() % matching.size()];
    }
    if (roll < 80 && !stale_.empty())
        return stale_[random_() % stale_.size()].value;
    if (roll < 90 && !live_.empty())
        return live_[random_() % live_.size()].value; // any kind: a foreign handle of this producer
    if (roll < 95)
        return &foreign_; // memory the producer never handed out
    return nullptr;
}

void* HostileConsumer::pick_port()
{
    static constexpr std::array<Kind, 4> owners{Kind::system, Kind::interface, Kind::device, Kind::stream};
    const Kind owner = owners[random_() % owners.size()];
    if (owner == Kind::device && random_() % 2 == 0) {
        PORT_HANDLE remote = nullptr;
        check("DevGetPort", gentl_.DevGetPort(pick(Kind::device), &remote));
        add(remote, Kind::port);
        return remote;
    }
    return pick(owner);
}

size_t HostileConsumer::pick_size()
{
    static constexpr std::array<size_t, 8> sizes{0, 1, 3, 4, 8, 16, 64, 512};
    return sizes[random_() % sizes.size()];
}

uint64_t HostileConsumer::pick_address()
{
    switch (random_() % 4) {
    case 0: {
        const auto index = random_() % VirtualCamera::remote_device_registers.size();
        return VirtualCamera::remote_register_address(index) + (random_() % 4 == 0 ? random_() % 8 : 0);
    }
    case 1: return random_() % 0x20000;
    case 2: return (uint64_t(random_()) << 32) | random_();
    default: return ~uint64_t{0} - random_() % 16;
    }
}

uint32_t HostileConsumer::pick_index()
{
    return random_() % 4 != 0 ? 0 : random_() % 4; // mostly the first, which always exists
}

int32_t HostileConsumer::pick_command()
{
    if (random_() % 8 == 0)
        return static_cast<int32_t>(random_());
    return commands[random_() % commands.size()];
}

void HostileConsumer::open_something()
{
    std::array<char, 256> id{};
    size_t size = 0;
    switch (random_() % 5) {
    case 0: {
        TL_HANDLE system = nullptr;
        check("TLOpen", gentl_.TLOpen(random_() % 8 == 0 ? nullptr : &system));
        add(system, Kind::system);
        break;
    }
    case 1: {
        void* system = pick(Kind::system);
        bool8_t changed = 0;
        check("TLUpdateInterfaceList", gentl_.TLUpdateInterfaceList(system, &changed, random_() % 10));
        size = id.size();
        check("TLGetInterfaceID", gentl_.TLGetInterfaceID(system, pick_index(), id.data(), &size));
        IF_HANDLE iface = nullptr;
        check("TLOpenInterface", gentl_.TLOpenInterface(system, id.data(), &iface));
        add(iface, Kind::interface);
        break;
    }
    case 2: {
        void* iface = pick(Kind::interface);
        check("IFUpdateDeviceList", gentl_.IFUpdateDeviceList(iface, nullptr, random_() % 10));
        size = id.size();
        check("IFGetDeviceID", gentl_.IFGetDeviceID(iface, pick_index(), id.data(), &size));
        static constexpr std::array<DEVICE_ACCESS_FLAGS, 6> access{DEVICE_ACCESS_READONLY, DEVICE_ACCESS_CONTROL,
                                                                  DEVICE_ACCESS_CONTROL,  DEVICE_ACCESS_EXCLUSIVE,
                                                                  DEVICE_ACCESS_NONE,     77};
        DEV_HANDLE device = nullptr;
        check("IFOpenDevice", gentl_.IFOpenDevice(iface, id.data(), access[random_() % access.size()], &device));
        add(device, Kind::device);
        break;
    }
    case 3: {
        void* device = pick(Kind::device);
        uint32_t count = 0;
        check("DevGetNumDataStreams", gentl_.DevGetNumDataStreams(device, &count));
        size = random_() % 4 != 0 ? id.size() : std::min(pick_size(), id.size());
        check("DevGetDataStreamID", gentl_.DevGetDataStreamID(device, pick_index(), id.data(), &size));
        DS_HANDLE stream = nullptr;
        check("DevOpenDataStream", gentl_.DevOpenDataStream(device, id.data(), &stream));
        add(stream, Kind::stream);
        break;
    }
    default: {
        void* stream = pick(Kind::stream);
        BUFFER_HANDLE buffer = nullptr;
        // Mostly the payload size, so that acquisition can start; else any size at all.
        size_t bytes = 0;
        size_t answer = sizeof bytes;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        if (random_() % 4 == 0 ||
            gentl_.DSGetInfo(stream, STREAM_INFO_PAYLOAD_SIZE, &type, &bytes, &answer) != GC_ERR_SUCCESS)
            bytes = random_() % 2 ? size_t{1} << (random_() % 24) : pick_size();
        if (random_() % 2) {
            check("DSAllocAndAnnounceBuffer", gentl_.DSAllocAndAnnounceBuffer(stream, bytes, nullptr, &buffer));
        } else {
            auto& memory = memory_.emplace_back(bytes);
            check("DSAnnounceBuffer",
                  gentl_.DSAnnounceBuffer(stream, memory.empty() ? nullptr : memory.data(), bytes, nullptr, &buffer));
        }
        add(buffer, Kind::buffer);
        if (buffer != nullptr && random_() % 2)
            check("DSQueueBuffer", gentl_.DSQueueBuffer(stream, buffer));
        break;
    }
    }
}

void HostileConsumer::close_something()
{
    if (random_() % 2 != 0)
        return; // rarer than the rest: tear-down leaves little to misuse
    const Kind kind = static_cast<Kind>(random_() % static_cast<int>(Kind::count));
    void* handle = pick(kind);
    GC_ERROR closed = GC_ERR_ERROR;
    switch (kind) {
    case Kind::system: closed = gentl_.TLClose(handle); check("TLClose", closed); break;
    case Kind::interface: closed = gentl_.IFClose(handle); check("IFClose", closed); break;
    case Kind::device: closed = gentl_.DevClose(handle); check("DevClose", closed); break;
    case Kind::stream: closed = gentl_.DSClose(handle); check("DSClose", closed); break;
    case Kind::buffer: {
        void* memory = nullptr;
        void* user = nullptr;
        closed = gentl_.DSRevokeBuffer(pick(Kind::stream), handle, &memory, &user);
        check("DSRevokeBuffer", closed);
        break;
    }
    case Kind::event: check("GCUnregisterEvent", gentl_.GCUnregisterEvent(pick(Kind::stream), EVENT_NEW_BUFFER)); break;
    default: check("DSFlushQueue", gentl_.DSFlushQueue(pick(Kind::stream), static_cast<ACQ_QUEUE_TYPE>(random_() % 6)));
    }
    if (closed == GC_ERR_SUCCESS)
        forget(handle);
}

void HostileConsumer::close_on_other_thread()
{
    // One close races with whatever this thread does next.
    const uint32_t seed = random_();
    std::thread closer([this, seed] {
        std::mt19937 local(seed);
        const auto& pool = live_;
        if (pool.empty())
            return;
        const Handle h = pool[local() % pool.size()];
        switch (h.kind) {
        case Kind::system: check("TLClose", gentl_.TLClose(h.value)); break;
        case Kind::interface: check("IFClose", gentl_.IFClose(h.value)); break;
        case Kind::device: check("DevClose", gentl_.DevClose(h.value)); break;
        case Kind::stream: check("DSClose", gentl_.DSClose(h.value)); break;
        case Kind::event: check("EventKill", gentl_.EventKill(h.value)); break;
        default: check("GCCloseLib", local() % 32 == 0 ? gentl_.GCCloseLib() : GC_ERR_SUCCESS);
        }
    });
    // The pool is only read by the closer; this thread touches the producer, never the pool.
    std::array<char, 64> text{};
    size_t size = text.size();
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    void* stream = live_.empty() ? nullptr : live_[random_() % live_.size()].value;
    check("DSGetInfo", gentl_.DSGetInfo(stream, STREAM_INFO_NUM_DELIVERED, &type, text.data(), &size));
    size = text.size();
    check("EventGetData", gentl_.EventGetData(stream, text.data(), &size, 1));
    closer.join();
}

void HostileConsumer::query_something()
{
    std::vector<char> out(512);
    size_t size = std::min(pick_size(), out.size());
    char* data = random_() % 8 == 0 ? nullptr : out.data();
    size_t* psize = random_() % 16 == 0 ? nullptr : &size;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    INFO_DATATYPE* ptype = random_() % 8 == 0 ? nullptr : &type;
    const int32_t command = pick_command();
    switch (random_() % 9) {
    case 0: check("GCGetInfo", gentl_.GCGetInfo(command, ptype, data, psize)); break;
    case 1: check("TLGetInfo", gentl_.TLGetInfo(pick(Kind::system), command, ptype, data, psize)); break;
    case 2: check("IFGetInfo", gentl_.IFGetInfo(pick(Kind::interface), command, ptype, data, psize)); break;
    case 3: check("DevGetInfo", gentl_.DevGetInfo(pick(Kind::device), command, ptype, data, psize)); break;
    case 4: check("DSGetInfo", gentl_.DSGetInfo(pick(Kind::stream), command, ptype, data, psize)); break;
    case 5:
        check("DSGetBufferInfo",
              gentl_.DSGetBufferInfo(pick(Kind::stream), pick(Kind::buffer), command, ptype, data, psize));
        break;
    case 6: {
        uint32_t parts = 0;
        check("DSGetNumBufferParts", gentl_.DSGetNumBufferParts(pick(Kind::stream), pick(Kind::buffer), &parts));
        check("DSGetBufferPartInfo", gentl_.DSGetBufferPartInfo(pick(Kind::stream), pick(Kind::buffer), random_() % 3,
                                                                command, ptype, data, psize));
        size_t chunks = random_() % 4;
        std::vector<SINGLE_CHUNK_DATA> chunk(4);
        check("DSGetBufferChunkData",
              gentl_.DSGetBufferChunkData(pick(Kind::stream), pick(Kind::buffer), chunk.data(), &chunks));
        break;
    }
    case 7: {
        BUFFER_HANDLE buffer = nullptr;
        check("DSGetBufferID", gentl_.DSGetBufferID(pick(Kind::stream), random_() % 4, &buffer));
        void* parent = nullptr;
        check("DSGetParentDev", gentl_.DSGetParentDev(pick(Kind::stream), &parent));
        check("DevGetParentIF", gentl_.DevGetParentIF(pick(Kind::device), &parent));
        check("IFGetParentTL", gentl_.IFGetParentTL(pick(Kind::interface), &parent));
        break;
    }
    default: {
        size_t count = 0;
        GC_ERROR last = GC_ERR_SUCCESS;
        check("GCGetLastError", gentl_.GCGetLastError(&last, data, psize));
        check("GCGetLastError code", last);
        uint32_t interfaces = 0;
        check("TLGetNumInterfaces", gentl_.TLGetNumInterfaces(pick(Kind::system), &interfaces));
        check("TLGetInterfaceInfo", gentl_.TLGetInterfaceInfo(pick(Kind::system), data, command, ptype, out.data(), &count));
        break;
    }
    }
}

void HostileConsumer::port_io()
{
    void* port = pick_port();
    std::vector<char> bytes(512);
    for (auto& b : bytes)
        b = static_cast<char>(random_());
    size_t size = random_() % 2 ? size_t{4} << (random_() % 2) : std::min(pick_size(), bytes.size());
    if (random_() % 2)
        std::fill(bytes.begin() + 1, bytes.begin() + 8, 0); // small values pass more checks
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    switch (random_() % 5) {
    case 0: check("GCReadPort", gentl_.GCReadPort(port, pick_address(), bytes.data(), &size)); break;
    case 1: check("GCWritePort", gentl_.GCWritePort(port, pick_address(), bytes.data(), &size)); break;
    case 2: {
        std::array<PORT_REGISTER_STACK_ENTRY, 3> entries{};
        for (auto& e : entries) {
            e.Address = pick_address();
            e.pBuffer = bytes.data() + random_() % 256;
            e.Size = std::min<size_t>(pick_size(), 256);
        }
        size_t count = random_() % (entries.size() + 1);
        check("GCWritePortStacked", gentl_.GCWritePortStacked(port, entries.data(), &count));
        check("GCReadPortStacked", gentl_.GCReadPortStacked(port, entries.data(), &count));
        break;
    }
    case 3: {
        uint32_t urls = 0;
        check("GCGetNumPortURLs", gentl_.GCGetNumPortURLs(port, &urls));
        check("GCGetPortURLInfo",
              gentl_.GCGetPortURLInfo(port, random_() % 3, pick_command(), &type, bytes.data(), &size));
        size = std::min(pick_size(), bytes.size());
        check("GCGetPortURL", gentl_.GCGetPortURL(port, bytes.data(), &size));
        break;
    }
    default: check("GCGetPortInfo", gentl_.GCGetPortInfo(port, pick_command(), &type, bytes.data(), &size));
    }
}

void HostileConsumer::acquisition()
{
    void* stream = pick(Kind::stream);
    switch (random_() % 4) {
    case 0: {
        static constexpr std::array<uint64_t, 4> counts{GENTL_INFINITE, 1, 5, 0};
        check("DSStartAcquisition", gentl_.DSStartAcquisition(stream, random_() % 5 == 0 ? 1000 : 0,
                                                              counts[random_() % counts.size()]));
        break;
    }
    case 1: check("DSStopAcquisition", gentl_.DSStopAcquisition(stream, random_() % 3)); break;
    case 2: check("DSQueueBuffer", gentl_.DSQueueBuffer(stream, pick(Kind::buffer))); break;
    default: check("DSFlushQueue", gentl_.DSFlushQueue(stream, static_cast<ACQ_QUEUE_TYPE>(random_() % 6)));
    }
}

void HostileConsumer::events()
{
    static constexpr std::array<EVENT_TYPE, 7> types{EVENT_ERROR,        EVENT_NEW_BUFFER, EVENT_FEATURE_INVALIDATE,
                                                     EVENT_FEATURE_CHANGE, EVENT_REMOTE_DEVICE, EVENT_MODULE, 1000};
    static constexpr std::array<Kind, 5> owners{Kind::system, Kind::interface, Kind::device, Kind::stream, Kind::port};
    std::vector<char> data(512);
    size_t size = std::min(pick_size(), data.size());
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    switch (random_() % 4) {
    case 0: {
        EVENT_HANDLE event = nullptr;
        check("GCRegisterEvent",
              gentl_.GCRegisterEvent(pick(owners[random_() % owners.size()]), types[random_() % types.size()], &event));
        add(event, Kind::event);
        break;
    }
    case 1: {
        check("EventGetData", gentl_.EventGetData(pick(Kind::event), data.data(), &size, random_() % 3));
        for (auto& b : data)
            if (random_() % 4 == 0)
                b = static_cast<char>(random_());
        size_t out = std::min(pick_size(), data.size());
        std::vector<char> info(512);
        check("EventGetDataInfo", gentl_.EventGetDataInfo(pick(Kind::event), data.data(), std::min(size, data.size()),
                                                          pick_command(), &type, info.data(), &out));
        break;
    }
    case 2: check("EventGetInfo", gentl_.EventGetInfo(pick(Kind::event), pick_command(), &type, data.data(), &size)); break;
    default:
        check("EventFlush", gentl_.EventFlush(pick(Kind::event)));
        if (random_() % 2)
            check("EventKill", gentl_.EventKill(pick(Kind::event)));
    }
}

void HostileConsumer::lifetime()
{
    switch (random_() % 3) {
    case 0:
        check("GCCloseLib", gentl_.GCCloseLib());
        stale_.insert(stale_.end(), live_.begin(), live_.end());
        live_.clear();
        break;
    case 1: check("GCInitLib", gentl_.GCInitLib()); break;
    default: check("GCInitLibShared", gentl_.GCInitLibShared());
    }
}

} // namespace GenTL::Testing
