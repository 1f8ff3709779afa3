/*
 * Drives a GenTL producer with seeded random calls, many on stale, foreign or null handles, and
 * keeps the first answer that breaks the rules. After an initialisation and a first open system,
 * each step draws one action, which picks handles, makes its calls and reports their codes through
 * check. live_ mirrors what the producer should have open, with parent links, and stale_ what has
 * ended; both must follow each successful open and close, since the picks, the refusals due and
 * the handle counts rest on them. Where a second thread closes a module, only the first touches
 * these records, while the failure state is shared behind a mutex.
 */
#include "HostileConsumer.h"

#include "virtual_camera/features/RemoteDeviceRegisterTable.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string_view>
#include <thread>

namespace GenTL::Testing {

namespace {

// GenTL error codes are negative, so the standard range runs downwards from GC_ERR_ERROR to
// GC_ERR_AMBIGUOUS, and anything at or below GC_ERR_CUSTOM_ID counts as a producer's own code. A
// positive value, or one in the gaps between these ranges, is not accepted.
bool is_gentl_code(GC_ERROR code)
{
    return code == GC_ERR_SUCCESS || (code <= GC_ERR_ERROR && code >= GC_ERR_AMBIGUOUS) || code <= GC_ERR_CUSTOM_ID;
}

// The close of each module kind, in the order of `Kind`: system, interface, device, stream.
struct ModuleClose {
    const char* name;
    // One pointer type serves all four closes, since each takes just the handle. It points to a
    // member of the loaded module, so a call needs the module object as well:
    // (gentl_.*close)(handle).
    PTLClose Consumer::ProducerModule::*close;
};
constexpr std::array<ModuleClose, 4> module_closes{{{"TLClose", &Consumer::ProducerModule::TLClose},
                                                    {"IFClose", &Consumer::ProducerModule::IFClose},
                                                    {"DevClose", &Consumer::ProducerModule::DevClose},
                                                    {"DSClose", &Consumer::ProducerModule::DSClose}}};

// Info commands of every module, a few custom ones and some that exist nowhere.
constexpr std::array<int32_t, 16> commands{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 20, 1000, 1001, 1002, -1};

// The row's place in the table is what gives the address. The name must be one of the table's,
// because a miss would hand on the table's size as the index.
uint64_t register_of(std::string_view feature)
{
    const auto& table = VirtualCamera::remote_device_registers;
    const auto row =
        std::find_if(table.begin(), table.end(), [feature](const auto& r) { return r.feature == feature; });
    return VirtualCamera::remote_register_address(static_cast<std::size_t>(row - table.begin()));
}

// Waits until both threads stand at the start line, so that the close and the calls below it overlap.
void meet(std::atomic<int>& arrived)
{
    // The counter only goes up, so each meeting needs a fresh one starting at 0. Whoever comes
    // first spins until the other has added its 1.
    arrived.fetch_add(1);
    while (arrived.load() < 2)
        std::this_thread::yield();
}

} // namespace

HostileConsumer::HostileConsumer(Consumer::ProducerModule& gentl, uint32_t seed) : gentl_(gentl), random_(seed) {}

// The first initialisation and system give the random steps something live to work on. The loop
// ends early once a failure is recorded, because the producer's state can't be relied on after it
// and check keeps only the first one.
void HostileConsumer::run(int steps)
{
    initialised("GCInitLib", gentl_.GCInitLib());
    TL_HANDLE system = nullptr;
    check("TLOpen", gentl_.TLOpen(&system));
    add(system, Kind::system, nullptr);
    for (int i = 0; i < steps && failure().empty(); ++i)
        step();
}

void HostileConsumer::close_systems()
{
    // The handles are collected first because forget erases from live_, which would break a loop
    // running over it. Each system is forgotten whatever its close answered, together with all
    // that was recorded below it.
    std::vector<void*> systems;
    for (const Handle& h : live_)
        if (h.kind == Kind::system)
            systems.push_back(h.value);
    for (void* system : systems) {
        check("TLClose", gentl_.TLClose(system));
        forget(system);
    }
}

void HostileConsumer::step()
{
    using Action = void (HostileConsumer::*)();
    // Weighted: opening and using things more often than tearing them down.
    static constexpr std::array<Action, 24> actions{
        &HostileConsumer::open_something,        &HostileConsumer::open_something,
        &HostileConsumer::open_something,        &HostileConsumer::open_something,
        &HostileConsumer::open_something,        &HostileConsumer::open_something,
        &HostileConsumer::query_something,       &HostileConsumer::query_something,
        &HostileConsumer::query_something,       &HostileConsumer::port_io,
        &HostileConsumer::port_io,               &HostileConsumer::port_io,
        &HostileConsumer::acquisition,           &HostileConsumer::acquisition,
        &HostileConsumer::acquisition,           &HostileConsumer::run_acquisition,
        &HostileConsumer::run_acquisition,       &HostileConsumer::events,
        &HostileConsumer::events,                &HostileConsumer::events,
        &HostileConsumer::close_something,       &HostileConsumer::close_on_other_thread,
        &HostileConsumer::close_on_other_thread, &HostileConsumer::lifetime};
    // Each of the 24 slots is equally likely, so the repeats are the weights: opening has 6 slots,
    // a quarter of the steps. Lifetime has one slot and then passes only one time in eight, about
    // 1 step in 192.
    const auto index = std::uniform_int_distribution<std::size_t>(0, actions.size() - 1)(random_);
    // The lifetime action restarts the library, rarely.
    if (actions[index] == &HostileConsumer::lifetime && random_() % 8 != 0)
        return;
    (this->*actions[index])();
}

// Both threads report here, hence the lock. A refusal that was not due is no failure, as a random
// call may be refused for many good reasons; what fails is a code outside GenTL's, or a success
// where a refusal was due.
void HostileConsumer::check(const std::string& call, GC_ERROR code, bool refusal_due)
{
    const std::lock_guard lock(failure_mutex_);
    // Counted before the early return, so the tally of successful calls goes on after the first
    // failure.
    if (code == GC_ERR_SUCCESS)
        ++successes_[call];
    if (!failure_.empty())
        return;
    if (!is_gentl_code(code))
        failure_ = call + " returned " + std::to_string(code);
    else if (refusal_due && code == GC_ERR_SUCCESS)
        failure_ = call + " succeeded on a stale, foreign or null handle";
}

// Compares the producer's own counts with the records in live_. It has to run while no other
// thread is calling the producer, and before a close of the library, which would change the
// counts.
void HostileConsumer::check_counts(const std::string& before)
{
    // Every handle but a buffer's is in the producer's map. Each module is one tracked object, a device three
    // (its stream and its remote port are parts of it), and so is each announced buffer.
    static constexpr std::array<uint64_t, static_cast<std::size_t>(Kind::count)> objects_of{
        1 /*system*/, 1 /*interface*/, 3 /*device*/, 0 /*stream*/, 0 /*port*/, 1 /*buffer*/, 0 /*event*/};
    uint64_t handles = 0;
    uint64_t objects = 0;
    // With a system, an interface, a device, its stream and remote port, two buffers and one
    // event, this gives 6 handles, as the buffers are left out, and 1 + 1 + 3 + 2 = 7 objects.
    for (const Handle& h : live_) {
        handles += h.kind != Kind::buffer ? 1 : 0;
        objects += objects_of[static_cast<std::size_t>(h.kind)];
    }
    const uint64_t held_handles = gentl_.HandleMapCount();
    const uint64_t held_objects = gentl_.ObjectTrackerCount();
    const std::lock_guard lock(failure_mutex_);
    if (failure_.empty() && (held_handles != handles || held_objects != objects))
        failure_ = "before " + before + " the producer holds " + std::to_string(held_handles) + " handles and " +
                   std::to_string(held_objects) + " objects, of " + std::to_string(handles) + " handles and " +
                   std::to_string(objects) + " objects open";
}

void HostileConsumer::add(void* value, Kind kind, void* parent, int32_t event_type)
{
    // A refused call leaves its out-variable null, so callers can pass the result on without
    // looking at the code first.
    if (value == nullptr)
        return;
    // The same handle comes back for a second open or port query; a freed address may come back as a new one.
    const auto same = [value](const Handle& h) { return h.value == value; };
    // Dropping the old record keeps live_ free of duplicates, which the handle count needs.
    // Children name their parent by value, so they stay attached when a system that is opened
    // again gets a new record.
    std::erase_if(live_, same);
    std::erase_if(stale_, same);
    live_.push_back({value, kind, parent, event_type});
}

// Finds the first match in the order of live_, or null. Systems are recorded without a parent, so
// a null parent is how to ask for one. The event type has to match as well, which tells apart
// several events registered on one owner.
void* HostileConsumer::live_child(void* parent, Kind kind, int32_t event_type)
{
    for (const auto& h : live_)
        if (h.parent == parent && h.kind == kind && h.event_type == event_type)
            return h.value;
    return nullptr;
}

// Walks the parent links level by level and lists every live handle below `value`, parents before
// their children, without `value` itself. The result is a copy, so a caller may change live_ while
// going through it.
std::vector<HostileConsumer::Handle> HostileConsumer::descendants(void* value) const
{
    std::vector<Handle> below;
    std::vector<void*> owners{value};
    // The list grows while it is walked, hence the index: an iterator would not survive push_back.
    // For a device with one stream and one buffer it goes from the device to the stream to the
    // buffer. The search in owners keeps a handle from being listed twice and would stop the walk
    // even if parent links formed a circle.
    for (std::size_t i = 0; i < owners.size(); ++i)
        for (const auto& h : live_)
            if (h.parent == owners[i] && std::find(owners.begin(), owners.end(), h.value) == owners.end()) {
                below.push_back(h);
                owners.push_back(h.value);
            }
    return below;
}

void HostileConsumer::forget(void* value)
{
    // A closed handle is stale from now on; so are the handles below it, which the close ends too.
    const auto it = std::find_if(live_.begin(), live_.end(), [value](const Handle& h) { return h.value == value; });
    // Null, unknown and already forgotten handles end here, so callers may report the same end
    // twice, as happens when two threads close a module and its parent.
    if (it == live_.end())
        return;
    // All the values are gathered before anything is erased, because descendants reads live_ and
    // would lose the links.
    std::vector<void*> ended{value};
    for (const auto& h : descendants(value))
        ended.push_back(h.value);
    const auto gone = [&ended](const Handle& h) {
        return std::find(ended.begin(), ended.end(), h.value) != ended.end();
    };
    // Copied to stale_ first, then erased: the other way round nothing would be left to copy.
    std::copy_if(live_.begin(), live_.end(), std::back_inserter(stale_), gone);
    std::erase_if(live_, gone);
}

// Mostly hands out a live handle of the wanted kind, else something the producer should cope with.
// The tests fall through: a roll of 40 with no live handle of the kind goes on to a stale one,
// then to any live one, then to foreign memory. Only rolls from 95 up give null.
HostileConsumer::Picked HostileConsumer::pick(Kind kind)
{
    const auto roll = random_() % 100;
    if (roll < 70) {
        std::vector<void*> matching;
        for (const auto& h : live_)
            if (h.kind == kind)
                matching.push_back(h.value);
        if (!matching.empty())
            return describe(matching[random_() % matching.size()]);
    }
    if (roll < 80 && !stale_.empty())
        return describe(stale_[random_() % stale_.size()].value);
    if (roll < 90 && !live_.empty())
        return describe(live_[random_() % live_.size()].value); // any kind: a foreign handle of this producer
    if (roll < 95)
        return describe(&foreign_); // memory the producer never handed out
    return {};
}

// The kind comes from the live records, not from what the caller wanted. A stale, foreign or null
// value therefore has no kind, and one picked at random from live_ carries its real kind and
// parent for the caller to judge.
HostileConsumer::Picked HostileConsumer::describe(void* value) const
{
    const auto it = std::find_if(live_.begin(), live_.end(), [value](const Handle& h) { return h.value == value; });
    if (it == live_.end())
        return {value};
    return {value, it->kind, it->parent};
}

// True when a port call or an event registration has to be refused: the handle has no live record,
// or it is a buffer or an event. Port calls and event registrations share this test.
bool HostileConsumer::not_a_port(const Picked& handle)
{
    // Every module is a port too, and the same handles own events.
    return !handle.kind || *handle.kind == Kind::buffer || *handle.kind == Kind::event;
}

// Picks a module of one of four kinds, or in about one case of eight a device's remote port, which
// must first be fetched. When DevGetPort refuses the device, remote stays null and the returned
// handle has no kind, so the caller expects its port call to be refused.
HostileConsumer::Picked HostileConsumer::pick_port()
{
    static constexpr std::array<Kind, 4> owners{Kind::system, Kind::interface, Kind::device, Kind::stream};
    const Kind owner = owners[random_() % owners.size()];
    if (owner == Kind::device && random_() % 2 == 0) {
        PORT_HANDLE remote = nullptr;
        const Picked device = pick(Kind::device);
        check("DevGetPort", gentl_.DevGetPort(device, &remote), wrong(device, Kind::device));
        // Recorded before it is described, since describe finds the kind of a handle only in
        // live_.
        add(remote, Kind::port, device);
        return describe(remote);
    }
    return pick(owner);
}

// Sizes from nothing, through ones too short for most answers, up to 512, the length of the
// scratch vectors that the callers offer.
size_t HostileConsumer::pick_size()
{
    static constexpr std::array<size_t, 8> sizes{0, 1, 3, 4, 8, 16, 64, 512};
    return sizes[random_() % sizes.size()];
}

// Four kinds of address, equally likely: a register's start, one time in four moved by up to 7
// bytes; anything below 0x20000; any 64-bit value; and the last 16 addresses there are, where
// address plus length overflows, as with 8 bytes from 0xFFFFFFFFFFFFFFFC.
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

// Index 0 comes in 13 of 16 draws, three quarters directly and a quarter of the rest; 1, 2 and 3
// come in one of 16 each.
uint32_t HostileConsumer::pick_index()
{
    return random_() % 4 != 0 ? 0 : random_() % 4; // mostly the first, which always exists
}

// One time in eight any 32-bit value, negative ones included, else an entry of the list above.
int32_t HostileConsumer::pick_command()
{
    if (random_() % 8 == 0)
        return static_cast<int32_t>(random_());
    return commands[random_() % commands.size()];
}

// Opens one level at random: a system, an interface, a device, a stream or a buffer. The calls of
// a level run in their usual order and go on after a refusal, so a later one may get an ID that
// was never filled in. add records only what really came back.
void HostileConsumer::open_something()
{
    std::array<char, 256> id{};
    size_t size = 0;
    switch (random_() % 5) {
    case 0: {
        TL_HANDLE system = nullptr;
        // One time in eight there is no place for the handle; `system` then stays null and add
        // ignores it.
        check("TLOpen", gentl_.TLOpen(random_() % 8 == 0 ? nullptr : &system));
        add(system, Kind::system, nullptr);
        break;
    }
    case 1: {
        const Picked system = pick(Kind::system);
        // Judged once for the whole group, before its calls: none of them closes the handle, so
        // the verdict holds for all three.
        const bool refusal_due = wrong(system, Kind::system);
        bool8_t changed = 0;
        check("TLUpdateInterfaceList", gentl_.TLUpdateInterfaceList(system, &changed, random_() % 10), refusal_due);
        size = id.size();
        check("TLGetInterfaceID", gentl_.TLGetInterfaceID(system, pick_index(), id.data(), &size), refusal_due);
        IF_HANDLE iface = nullptr;
        check("TLOpenInterface", gentl_.TLOpenInterface(system, id.data(), &iface), refusal_due);
        add(iface, Kind::interface, system);
        break;
    }
    case 2: {
        const Picked iface = pick(Kind::interface);
        const bool refusal_due = wrong(iface, Kind::interface);
        check("IFUpdateDeviceList", gentl_.IFUpdateDeviceList(iface, nullptr, random_() % 10), refusal_due);
        size = id.size();
        check("IFGetDeviceID", gentl_.IFGetDeviceID(iface, pick_index(), id.data(), &size), refusal_due);
        // Control access is listed twice, a third of the draws, because the register writes of an
        // acquisition need it.
        static constexpr std::array<DEVICE_ACCESS_FLAGS, 6> access{DEVICE_ACCESS_READONLY, DEVICE_ACCESS_CONTROL,
                                                                  DEVICE_ACCESS_CONTROL,  DEVICE_ACCESS_EXCLUSIVE,
                                                                  DEVICE_ACCESS_NONE,     77};
        DEV_HANDLE device = nullptr;
        check("IFOpenDevice", gentl_.IFOpenDevice(iface, id.data(), access[random_() % access.size()], &device),
              refusal_due);
        add(device, Kind::device, iface);
        break;
    }
    case 3: {
        const Picked device = pick(Kind::device);
        const bool refusal_due = wrong(device, Kind::device);
        uint32_t count = 0;
        check("DevGetNumDataStreams", gentl_.DevGetNumDataStreams(device, &count), refusal_due);
        // One time in four the ID buffer is offered with a drawn size that may be too short for
        // the ID. Whatever `id` holds after that is still used to open the stream.
        size = random_() % 4 != 0 ? id.size() : std::min(pick_size(), id.size());
        check("DevGetDataStreamID", gentl_.DevGetDataStreamID(device, pick_index(), id.data(), &size), refusal_due);
        DS_HANDLE stream = nullptr;
        check("DevOpenDataStream", gentl_.DevOpenDataStream(device, id.data(), &stream), refusal_due);
        add(stream, Kind::stream, device);
        break;
    }
    default: {
        const Picked stream = pick(Kind::stream);
        const bool refusal_due = wrong(stream, Kind::stream);
        BUFFER_HANDLE buffer = nullptr;
        // Mostly the payload size, so that acquisition can start; else any size at all.
        size_t bytes = 0;
        // In and out: the room offered for the answer, then the bytes written.
        size_t answer = sizeof bytes;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        // A quarter of the draws skip the query, and a refused query, as on a wrong stream, ends
        // up here too. The size is then a power of two from 1 byte to 8 MiB, or one of the small
        // sizes, 0 included.
        if (random_() % 4 == 0 ||
            gentl_.DSGetInfo(stream, STREAM_INFO_PAYLOAD_SIZE, &type, &bytes, &answer) != GC_ERR_SUCCESS)
            bytes = random_() % 2 ? size_t{1} << (random_() % 24) : pick_size();
        if (random_() % 2) {
            check("DSAllocAndAnnounceBuffer", gentl_.DSAllocAndAnnounceBuffer(stream, bytes, nullptr, &buffer),
                  refusal_due);
        } else {
            // The consumer owns this memory. No method here removes an entry, so the producer can
            // go on using the memory of a buffer whose revocation failed. A size of 0 leaves the
            // vector empty and is announced with a null pointer.
            auto& memory = memory_.emplace_back(bytes);
            check("DSAnnounceBuffer",
                  gentl_.DSAnnounceBuffer(stream, memory.empty() ? nullptr : memory.data(), bytes, nullptr, &buffer),
                  refusal_due);
        }
        add(buffer, Kind::buffer, stream);
        // A buffer handle means the stream accepted the announcement, so no refusal is due here.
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
    const Picked handle = pick(kind);
    // What to forget on success. It is the picked handle except for events, which are closed
    // through their owner.
    void* ended = handle.value;
    // Starts as an error so that the default branch, which closes nothing, leaves the records
    // alone.
    GC_ERROR closed = GC_ERR_ERROR;
    switch (kind) {
    case Kind::system:
    case Kind::interface:
    case Kind::device:
    case Kind::stream: {
        // The first four values of Kind are the index, so the table must keep their order.
        const ModuleClose& module = module_closes[static_cast<std::size_t>(kind)];
        closed = (gentl_.*module.close)(handle);
        check(module.name, closed, wrong(handle, kind));
        break;
    }
    case Kind::buffer: {
        void* memory = nullptr;
        void* user = nullptr;
        // Stream and buffer are picked independently, so both may be live and still not belong
        // together; the refusal is judged on the pair.
        const Picked stream = pick(Kind::stream);
        closed = gentl_.DSRevokeBuffer(stream, handle, &memory, &user);
        check("DSRevokeBuffer", closed, not_its_buffer(stream, handle));
        break;
    }
    case Kind::event: {
        // GenTL unregisters an event by its owner and type, not by its handle, so the event picked
        // above goes unused. After a success the handle is looked up in the records; if none is
        // there, null comes back and forget does nothing.
        const Picked stream = pick(Kind::stream);
        const GC_ERROR unregistered = gentl_.GCUnregisterEvent(stream, EVENT_NEW_BUFFER);
        check("GCUnregisterEvent", unregistered, wrong(stream, Kind::stream));
        if (unregistered == GC_ERR_SUCCESS)
            ended = live_child(stream, Kind::event, EVENT_NEW_BUFFER);
        closed = unregistered;
        break;
    }
    default: {
        // Reached for ports, which have no close of their own. The draw goes from 0 to 5, one past
        // the five queue operations of GenTL.
        const auto queue = static_cast<ACQ_QUEUE_TYPE>(random_() % 6);
        call_on(Kind::stream, "DSFlushQueue", [&](void* stream) { return gentl_.DSFlushQueue(stream, queue); });
    }
    }
    if (closed == GC_ERR_SUCCESS)
        forget(ended);
}

// Draws a target and the handles below it, starts a thread that closes the target, and makes a
// burst of calls meanwhile. The records are brought up to date only after the join, when the
// outcome of both threads is known.
void HostileConsumer::close_on_other_thread()
{
    // Another thread closes a module (or kills an event) while this one works on the handles below it.
    std::vector<Handle> owners;
    for (const auto& h : live_)
        if (h.kind != Kind::port && h.kind != Kind::buffer)
            owners.push_back(h);
    const bool close_library = random_() % 32 == 0;
    if (owners.empty() && !close_library)
        return;
    // The library has no handle, so Kind::count stands for it and leads to the default branches
    // here and in calls_below.
    const Handle target = close_library ? Handle{nullptr, Kind::count} : owners[random_() % owners.size()];
    const bool unregister = random_() % 2 == 0; // an event is unregistered, else only killed
    // A copy, because the burst adds ports to live_ while it goes through this list. Closing the
    // library puts every live handle at risk, so all are included.
    std::vector<Handle> below = close_library ? live_ : descendants(target.value);
    // The list must not stay empty, since calls_below takes a random number modulo its size. An
    // event is added because it is itself what the calls wait on.
    if (below.empty() || target.kind == Kind::event)
        below.push_back(target); // nothing below: the calls meet the closing handle itself
    // Has to come before the thread starts: once the close is under way the counts may change at
    // any moment.
    if (close_library)
        check_counts("GCCloseLib on another thread");

    std::atomic<int> arrived{0};
    // Written by the closer and read only after the join, which orders the two, so it needs no
    // atomic. It stays an error when an event is only killed: the event is still registered, and
    // its record must stay live.
    GC_ERROR result = GC_ERR_ERROR;
    std::thread closer([&] {
        meet(arrived);
        switch (target.kind) {
        case Kind::system:
        case Kind::interface:
        case Kind::device:
        case Kind::stream: {
            const ModuleClose& module = module_closes[static_cast<std::size_t>(target.kind)];
            result = (gentl_.*module.close)(target.value);
            // Without a refusal due, as the other thread may have closed this handle first; either
            // answer is right.
            check(std::string(module.name) + " on another thread", result);
            break;
        }
        case Kind::event:
            if (unregister) {
                result = gentl_.GCUnregisterEvent(target.parent, static_cast<EVENT_TYPE>(target.event_type));
                check("GCUnregisterEvent on another thread", result);
            } else {
                check("EventKill on another thread", gentl_.EventKill(target.value));
            }
            break;
        default:
            result = gentl_.GCCloseLib();
            check("GCCloseLib on another thread", result);
        }
    });
    // Only this thread reads or changes the handle records; the closer sees its copy of the target.
    std::vector<Handle> closed_here;
    meet(arrived);
    calls_below(target, below, closed_here);
    closer.join();
    // The target goes first and takes its descendants along. closed_here then matters where that
    // close failed, or where it only ended one of several library initialisations: devices this
    // thread closed itself have ended all the same. Those already moved to stale_ are passed over.
    if (result == GC_ERR_SUCCESS) {
        if (close_library)
            library_closed();
        else
            forget(target.value);
    }
    for (const auto& h : closed_here)
        forget(h.value);
}

// Makes the burst and checks only that each answer is a GenTL code: the close may take effect
// before, during or after any call, so both success and refusal are right. Devices closed here go
// into `closed` and stay in use, which puts later calls on a handle that has ended.
void HostileConsumer::calls_below(const Handle& closing, const std::vector<Handle>& below, std::vector<Handle>& closed)
{
    // A short burst: what a consumer thread does with a device or stream while another thread closes it
    // or its parent. Which calls run depends on the seed only, not on their answers.
    std::array<char, 64> text{};
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    // Between 4 and 11 calls.
    const int calls = 4 + static_cast<int>(random_() % 8);
    for (int i = 0; i < calls; ++i) {
        // About one call in eight goes to the closing handle itself, the others to what was below
        // it when the close was decided. `below` is not changed during the burst, so the reference
        // holds.
        const Handle& h = random_() % 8 == 0 ? closing : below[random_() % below.size()];
        const auto choice = random_() % 6;
        size_t size = text.size();
        switch (h.kind) {
        case Kind::system:
            if (choice < 3) {
                uint32_t count = 0;
                check("TLGetNumInterfaces", gentl_.TLGetNumInterfaces(h.value, &count));
            } else {
                check("TLGetInfo", gentl_.TLGetInfo(h.value, TL_INFO_ID, &type, text.data(), &size));
            }
            break;
        case Kind::interface:
            if (choice == 0) {
                check("IFUpdateDeviceList", gentl_.IFUpdateDeviceList(h.value, nullptr, 0));
            } else if (choice < 3) {
                void* parent = nullptr;
                check("IFGetParentTL", gentl_.IFGetParentTL(h.value, &parent));
            } else if (choice < 5) {
                check("IFGetInfo", gentl_.IFGetInfo(h.value, INTERFACE_INFO_ID, &type, text.data(), &size));
            } else {
                size = 4;
                check("GCReadPort", gentl_.GCReadPort(h.value, 0, text.data(), &size));
            }
            break;
        case Kind::device:
            if (choice == 0) {
                check("DevGetInfo", gentl_.DevGetInfo(h.value, DEVICE_INFO_ID, &type, text.data(), &size));
            } else if (choice == 1) {
                void* parent = nullptr;
                check("DevGetParentIF", gentl_.DevGetParentIF(h.value, &parent));
            } else if (choice < 4) {
                PORT_HANDLE remote = nullptr;
                check("DevGetPort", gentl_.DevGetPort(h.value, &remote));
                add(remote, Kind::port, h.value); // a handle now: a stale one at its address is not stale
                size = 4;
                check("GCReadPort", gentl_.GCReadPort(remote, register_of("PayloadSize"), text.data(), &size));
            } else if (choice == 4) {
                uint32_t count = 0;
                check("DevGetNumDataStreams", gentl_.DevGetNumDataStreams(h.value, &count));
            } else {
                const GC_ERROR result = gentl_.DevClose(h.value);
                check("DevClose", result);
                // Only noted here, since the closer may be ending the same device or its parent;
                // the caller forgets it after the join.
                if (result == GC_ERR_SUCCESS)
                    closed.push_back(h);
            }
            break;
        case Kind::stream:
            if (choice == 0) {
                check("DSGetInfo", gentl_.DSGetInfo(h.value, STREAM_INFO_NUM_DELIVERED, &type, text.data(), &size));
            } else if (choice == 1) {
                void* parent = nullptr;
                check("DSGetParentDev", gentl_.DSGetParentDev(h.value, &parent));
            } else if (choice == 2) {
                // The last buffer listed for this stream, or null when it had none, which the
                // producer has to answer with a code as well.
                void* buffer = nullptr;
                for (const auto& b : below)
                    if (b.parent == h.value && b.kind == Kind::buffer)
                        buffer = b.value;
                check("DSQueueBuffer", gentl_.DSQueueBuffer(h.value, buffer));
            } else if (choice == 3) {
                check("DSStopAcquisition", gentl_.DSStopAcquisition(h.value, ACQ_STOP_FLAGS_DEFAULT));
            } else if (choice == 4) {
                size = 4;
                check("GCReadPort", gentl_.GCReadPort(h.value, 0, text.data(), &size));
            } else {
                check("DSFlushQueue", gentl_.DSFlushQueue(h.value, ACQ_QUEUE_ALL_TO_INPUT));
            }
            break;
        case Kind::buffer:
            if (choice < 3) {
                check("DSQueueBuffer", gentl_.DSQueueBuffer(h.parent, h.value));
            } else {
                check("DSGetBufferInfo",
                      gentl_.DSGetBufferInfo(h.parent, h.value, BUFFER_INFO_FRAMEID, &type, text.data(), &size));
            }
            break;
        case Kind::port:
            if (choice < 4) {
                size = 4;
                check("GCReadPort", gentl_.GCReadPort(h.value, register_of("Width"), text.data(), &size));
            } else {
                check("GCGetPortInfo", gentl_.GCGetPortInfo(h.value, PORT_INFO_ID, &type, text.data(), &size));
            }
            break;
        case Kind::event:
            if (choice < 4) {
                // Waits 1 to 4 ms, so the close can arrive while the call is blocked, and the
                // burst still ends if nothing wakes it.
                check("EventGetData", gentl_.EventGetData(h.value, text.data(), &size, 1 + choice));
            } else if (choice == 4) {
                check("EventGetInfo", gentl_.EventGetInfo(h.value, EVENT_NUM_IN_QUEUE, &type, text.data(), &size));
            } else {
                check("EventFlush", gentl_.EventFlush(h.value));
            }
            break;
        default: // the library itself is closing
            check("GCGetInfo", gentl_.GCGetInfo(TL_INFO_ID, &type, text.data(), &size));
        }
    }
}

// Each level needs the handle from the one above. If an open is refused its handle stays null, the
// calls below it are made on null, and the null stream returned at the end makes run_acquisition
// give up.
void* HostileConsumer::open_stream_chain()
{
    // Reuses what is open, opens the rest: system, first interface, first device, first stream.
    std::array<char, 256> id{};
    size_t size = id.size();
    void* system = live_child(nullptr, Kind::system);
    if (system == nullptr) {
        check("TLOpen", gentl_.TLOpen(&system));
        add(system, Kind::system, nullptr);
    }
    void* iface = live_child(system, Kind::interface);
    if (iface == nullptr) {
        check("TLUpdateInterfaceList", gentl_.TLUpdateInterfaceList(system, nullptr, 0));
        check("TLGetInterfaceID", gentl_.TLGetInterfaceID(system, 0, id.data(), &size));
        check("TLOpenInterface", gentl_.TLOpenInterface(system, id.data(), &iface));
        add(iface, Kind::interface, system);
    }
    void* device = live_child(iface, Kind::device);
    if (device == nullptr) {
        check("IFUpdateDeviceList", gentl_.IFUpdateDeviceList(iface, nullptr, 0));
        // Set again before each ID query, because the call before has replaced it with the length
        // of its answer.
        size = id.size();
        check("IFGetDeviceID", gentl_.IFGetDeviceID(iface, 0, id.data(), &size));
        // Control access, so that the features can be written later. A device found open keeps the
        // access it was opened with.
        check("IFOpenDevice", gentl_.IFOpenDevice(iface, id.data(), DEVICE_ACCESS_CONTROL, &device));
        add(device, Kind::device, iface);
    }
    void* stream = live_child(device, Kind::stream);
    if (stream == nullptr) {
        size = id.size();
        check("DevGetDataStreamID", gentl_.DevGetDataStreamID(device, 0, id.data(), &size));
        check("DevOpenDataStream", gentl_.DevOpenDataStream(device, id.data(), &stream));
        add(stream, Kind::stream, device);
    }
    return stream;
}

void HostileConsumer::run_acquisition()
{
    // A consumer that does things in order, so that frames flow and the misuse around it meets a running
    // acquisition. The choices are drawn first: the seed decides them, not the timing.
    std::vector<void*> streams;
    for (const auto& h : live_)
        if (h.kind == Kind::stream)
            streams.push_back(h.value);
    // Three times in four an open stream is used again, which may already be acquiring or hold
    // buffers from earlier steps. Such leftovers can make calls below fail, which check accepts as
    // long as the code is GenTL's.
    const bool reuse = !streams.empty() && random_() % 4 != 0;
    const auto which = random_();
    const int buffers = random_() % 4 == 0 ? 2 : 5; // fewer than the minimum now and then
    const bool own_memory = random_() % 2 == 0;
    const int frames = 1 + static_cast<int>(random_() % 2);
    const bool leave_running = random_() % 3 == 0;
    const bool revoke = random_() % 2 == 0;
    void* stream = reuse ? streams[which % streams.size()] : open_stream_chain();
    // Looked up after the chain may have added to live_, since that can move the records.
    const auto record =
        std::find_if(live_.begin(), live_.end(), [stream](const Handle& h) { return h.value == stream; });
    if (stream == nullptr || record == live_.end())
        return;
    // Copied now: the add of the remote port erases from and appends to live_, after which
    // `record` is no longer valid.
    void* device = record->parent;

    // Small frames at 100 per second: quick to fill, and the generator sleeps between them.
    PORT_HANDLE remote = nullptr;
    check("DevGetPort", gentl_.DevGetPort(device, &remote));
    add(remote, Kind::port, device);
    // Writes one feature through the remote port, in the machine's own byte order. `bytes` is
    // taken by value because GCWritePort gets a pointer to it and may change it. The values must
    // fit in the 8 bytes of `data`.
    const auto write = [&](std::string_view feature, const void* value, size_t bytes) {
        std::array<char, 8> data{};
        std::memcpy(data.data(), value, bytes);
        check("GCWritePort", gentl_.GCWritePort(remote, register_of(feature), data.data(), &bytes));
    };
    const int32_t width = 320;
    const int32_t height = 240;
    const float rate = 100.0f;
    const uint8_t one = 1;
    // Written before the payload size is read, as the size of a frame follows from its width and
    // height; buffers announced with an earlier size could be too small.
    write("Width", &width, sizeof width);
    write("Height", &height, sizeof height);
    write("AcquisitionFrameRate", &rate, sizeof rate);

    size_t payload = 0;
    size_t size = sizeof payload;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    check("DSGetInfo", gentl_.DSGetInfo(stream, STREAM_INFO_PAYLOAD_SIZE, &type, &payload, &size));
    for (int i = 0; i < buffers; ++i) {
        BUFFER_HANDLE buffer = nullptr;
        // Own memory is kept until the consumer goes, hence the limit of 1 MiB; larger payloads
        // are left to the producer. At 3 bytes a pixel, 320 x 240 needs 230400 bytes and stays
        // below it. The maximum with 1 gives a pointer even for a payload of 0.
        if (own_memory && payload <= (size_t{1} << 20)) { // the memory lives as long as the consumer
            auto& memory = memory_.emplace_back(std::max<size_t>(payload, 1));
            check("DSAnnounceBuffer", gentl_.DSAnnounceBuffer(stream, memory.data(), payload, nullptr, &buffer));
        } else {
            check("DSAllocAndAnnounceBuffer", gentl_.DSAllocAndAnnounceBuffer(stream, payload, nullptr, &buffer));
        }
        add(buffer, Kind::buffer, stream);
        check("DSQueueBuffer", gentl_.DSQueueBuffer(stream, buffer));
    }
    // An event already registered on the stream is used again, because GenTL allows one
    // registration for each type on a module.
    void* event = live_child(stream, Kind::event, EVENT_NEW_BUFFER);
    if (event == nullptr) {
        check("GCRegisterEvent", gentl_.GCRegisterEvent(stream, EVENT_NEW_BUFFER, &event));
        add(event, Kind::event, stream, EVENT_NEW_BUFFER);
    }
    // The stream starts before the device, so it is ready for the first frame. The stop below goes
    // the other way round.
    check("DSStartAcquisition", gentl_.DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE));
    write("AcquisitionStart", &one, sizeof one);
    for (int i = 0; i < frames; ++i) {
        EVENT_NEW_BUFFER_DATA data{};
        size = sizeof data;
        const GC_ERROR got = gentl_.EventGetData(event, &data, &size, 200);
        check("EventGetData", got);
        // Counted a second time under a name that only this wait uses, so the tally of successes
        // shows whether frames really arrived.
        check("EventGetData new buffer", got);
        // A timeout is no failure: the start may have been refused, for instance with too few
        // buffers. With at most two waits of 200 ms the method still ends soon.
        if (got != GC_ERR_SUCCESS)
            continue;
        for (const int32_t command : {BUFFER_INFO_FRAMEID, BUFFER_INFO_SIZE_FILLED, BUFFER_INFO_IS_INCOMPLETE}) {
            uint64_t value = 0;
            size = sizeof value;
            check("DSGetBufferInfo", gentl_.DSGetBufferInfo(stream, data.BufferHandle, command, &type, &value, &size));
        }
        // Given back so that the producer can fill it again; otherwise the few buffers would run
        // out.
        check("DSQueueBuffer", gentl_.DSQueueBuffer(stream, data.BufferHandle));
    }
    // The stream is left acquiring and its buffers stay recorded, for later steps to run into.
    if (leave_running)
        return;
    write("AcquisitionStop", &one, sizeof one);
    check("DSStopAcquisition", gentl_.DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT));
    if (!revoke)
        return;
    // Takes the buffers out of the queues first, because GenTL refuses to revoke one that is still
    // queued.
    check("DSFlushQueue", gentl_.DSFlushQueue(stream, ACQ_QUEUE_ALL_DISCARD));
    // Covers every buffer recorded on the stream, also those of earlier steps. The loop runs over
    // a copy, so forget may erase as it goes.
    for (const auto& h : descendants(stream)) {
        if (h.kind != Kind::buffer)
            continue;
        void* memory = nullptr;
        void* user = nullptr;
        const GC_ERROR revoked = gentl_.DSRevokeBuffer(stream, h.value, &memory, &user);
        check("DSRevokeBuffer", revoked);
        if (revoked == GC_ERR_SUCCESS)
            forget(h.value);
    }
}

// Draws the arguments once and passes them to one of nine queries. `size` never exceeds the 512
// bytes of `out`, so a producer that respects it stays inside; null pointers for the data, the
// size or the type are mixed in, data and type one time in eight, the size one in sixteen.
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
    case 1:
        call_on(Kind::system, "TLGetInfo", [&](void* h) { return gentl_.TLGetInfo(h, command, ptype, data, psize); });
        break;
    case 2:
        call_on(Kind::interface, "IFGetInfo",
                [&](void* h) { return gentl_.IFGetInfo(h, command, ptype, data, psize); });
        break;
    case 3:
        call_on(Kind::device, "DevGetInfo", [&](void* h) { return gentl_.DevGetInfo(h, command, ptype, data, psize); });
        break;
    case 4:
        call_on(Kind::stream, "DSGetInfo", [&](void* h) { return gentl_.DSGetInfo(h, command, ptype, data, psize); });
        break;
    case 5:
        call_on_buffer("DSGetBufferInfo", [&](void* stream, void* buffer) {
            return gentl_.DSGetBufferInfo(stream, buffer, command, ptype, data, psize);
        });
        break;
    case 6: {
        uint32_t parts = 0;
        call_on_buffer("DSGetNumBufferParts",
                       [&](void* stream, void* buffer) { return gentl_.DSGetNumBufferParts(stream, buffer, &parts); });
        const uint32_t part = random_() % 3;
        call_on_buffer("DSGetBufferPartInfo", [&](void* stream, void* buffer) {
            return gentl_.DSGetBufferPartInfo(stream, buffer, part, command, ptype, data, psize);
        });
        // At most 3, below the 4 entries of the array, so the count never claims more room than
        // there is.
        size_t chunks = random_() % 4;
        std::vector<SINGLE_CHUNK_DATA> chunk(4);
        call_on_buffer("DSGetBufferChunkData", [&](void* stream, void* buffer) {
            return gentl_.DSGetBufferChunkData(stream, buffer, chunk.data(), &chunks);
        });
        break;
    }
    case 7: {
        BUFFER_HANDLE buffer = nullptr;
        const uint32_t index = random_() % 4;
        call_on(Kind::stream, "DSGetBufferID", [&](void* h) { return gentl_.DSGetBufferID(h, index, &buffer); });
        void* parent = nullptr;
        call_on(Kind::stream, "DSGetParentDev", [&](void* h) { return gentl_.DSGetParentDev(h, &parent); });
        call_on(Kind::device, "DevGetParentIF", [&](void* h) { return gentl_.DevGetParentIF(h, &parent); });
        call_on(Kind::interface, "IFGetParentTL", [&](void* h) { return gentl_.IFGetParentTL(h, &parent); });
        break;
    }
    default: {
        size_t count = 0;
        // Starts as success, so the check of the stored code passes when the producer fills
        // nothing in. Otherwise the code it remembers must be a GenTL one too.
        GC_ERROR last = GC_ERR_SUCCESS;
        check("GCGetLastError", gentl_.GCGetLastError(&last, data, psize));
        check("GCGetLastError code", last);
        uint32_t interfaces = 0;
        call_on(Kind::system, "TLGetNumInterfaces", [&](void* h) { return gentl_.TLGetNumInterfaces(h, &interfaces); });
        // The interface ID is whatever `data` holds, such as the text of the last error, or null.
        // The answer's buffer is offered with a size of 0, since `data` may point into the same
        // memory.
        call_on(Kind::system, "TLGetInterfaceInfo", [&](void* h) {
            return gentl_.TLGetInterfaceInfo(h, data, command, ptype, out.data(), &count);
        });
        break;
    }
    }
}

void HostileConsumer::port_io()
{
    const Picked port = pick_port();
    const bool refusal_due = not_a_port(port);
    std::vector<char> bytes(512);
    for (auto& b : bytes)
        b = static_cast<char>(random_());
    // Half the time 4 or 8 bytes, the usual register widths, else one of the drawn sizes.
    size_t size = random_() % 2 ? size_t{4} << (random_() % 2) : std::min(pick_size(), bytes.size());
    // Clears bytes 1 to 7 and keeps byte 0 random, so a little-endian integer of 4 or 8 bytes
    // reads as 0 to 255.
    if (random_() % 2)
        std::fill(bytes.begin() + 1, bytes.begin() + 8, 0); // small values pass more checks
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    switch (random_() % 5) {
    case 0: check("GCReadPort", gentl_.GCReadPort(port, pick_address(), bytes.data(), &size), refusal_due); break;
    case 1: check("GCWritePort", gentl_.GCWritePort(port, pick_address(), bytes.data(), &size), refusal_due); break;
    case 2: {
        std::array<PORT_REGISTER_STACK_ENTRY, 3> entries{};
        for (auto& e : entries) {
            e.Address = pick_address();
            // The start is at most 255 and the size at most 256, so an entry ends by byte 511 of
            // the 512. Entries may overlap.
            e.pBuffer = bytes.data() + random_() % 256;
            e.Size = std::min<size_t>(pick_size(), 256);
        }
        // From 0 to 3 entries. The read takes the count as the write left it, and GenTL has the
        // write store how many entries it completed.
        size_t count = random_() % (entries.size() + 1);
        check("GCWritePortStacked", gentl_.GCWritePortStacked(port, entries.data(), &count), refusal_due);
        check("GCReadPortStacked", gentl_.GCReadPortStacked(port, entries.data(), &count), refusal_due);
        break;
    }
    case 3: {
        uint32_t urls = 0;
        check("GCGetNumPortURLs", gentl_.GCGetNumPortURLs(port, &urls), refusal_due);
        const int32_t command = pick_command();
        const uint32_t index = random_() % 3;
        check("GCGetPortURLInfo", gentl_.GCGetPortURLInfo(port, index, command, &type, bytes.data(), &size),
              refusal_due);
        // Drawn anew, as the call before may have changed it to the length of its own answer.
        size = std::min(pick_size(), bytes.size());
        check("GCGetPortURL", gentl_.GCGetPortURL(port, bytes.data(), &size), refusal_due);
        break;
    }
    default:
        check("GCGetPortInfo", gentl_.GCGetPortInfo(port, pick_command(), &type, bytes.data(), &size), refusal_due);
    }
}

// Starts, stops, queues or flushes on a picked stream with no regard to its state, so that calls
// arrive out of order: a stop without a start, or a start without buffers.
void HostileConsumer::acquisition()
{
    const Picked stream = pick(Kind::stream);
    const bool refusal_due = wrong(stream, Kind::stream);
    switch (random_() % 4) {
    case 0: {
        static constexpr std::array<uint64_t, 4> counts{GENTL_INFINITE, 1, 5, 0};
        const uint64_t count = counts[random_() % counts.size()];
        const auto flags = random_() % 5 == 0 ? 1000 : 0;
        check("DSStartAcquisition", gentl_.DSStartAcquisition(stream, flags, count), refusal_due);
        break;
    }
    case 1: check("DSStopAcquisition", gentl_.DSStopAcquisition(stream, random_() % 3), refusal_due); break;
    case 2: {
        const Picked buffer = pick(Kind::buffer);
        // Judged on the pair, since a good stream and a good buffer may not belong together.
        check("DSQueueBuffer", gentl_.DSQueueBuffer(stream, buffer), not_its_buffer(stream, buffer));
        break;
    }
    default:
        check("DSFlushQueue", gentl_.DSFlushQueue(stream, static_cast<ACQ_QUEUE_TYPE>(random_() % 6)), refusal_due);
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
        // The wanted kinds can all own events, but pick may return something else, so the refusal
        // due is judged on what came back.
        const Picked owner = pick(owners[random_() % owners.size()]);
        const EVENT_TYPE type_id = types[random_() % types.size()];
        check("GCRegisterEvent", gentl_.GCRegisterEvent(owner, type_id, &event), not_a_port(owner));
        // The type is recorded with the handle because unregistering and live_child need it to
        // find the event again.
        add(event, Kind::event, owner, type_id);
        break;
    }
    case 1: {
        const uint64_t timeout = random_() % 3;
        call_on(Kind::event, "EventGetData",
                [&](void* h) { return gentl_.EventGetData(h, data.data(), &size, timeout); });
        // Overwrites about a quarter of the bytes, so that EventGetDataInfo has to parse damaged
        // event data, or plain noise if no event came.
        for (auto& b : data)
            if (random_() % 4 == 0)
                b = static_cast<char>(random_());
        size_t out = std::min(pick_size(), data.size());
        std::vector<char> info(512);
        const int32_t command = pick_command();
        call_on(Kind::event, "EventGetDataInfo", [&](void* h) {
            // EventGetData may have stored a size larger than the vector, for instance the one it
            // would have needed; the minimum keeps the producer from being told of bytes that are
            // not there.
            return gentl_.EventGetDataInfo(h, data.data(), std::min(size, data.size()), command, &type, info.data(),
                                           &out);
        });
        break;
    }
    case 2: {
        const int32_t command = pick_command();
        call_on(Kind::event, "EventGetInfo",
                [&](void* h) { return gentl_.EventGetInfo(h, command, &type, data.data(), &size); });
        break;
    }
    default:
        call_on(Kind::event, "EventFlush", [&](void* h) { return gentl_.EventFlush(h); });
        // Another pick, so often not the event just flushed. A killed event stays registered,
        // which is why its record is kept.
        if (random_() % 2)
            call_on(Kind::event, "EventKill", [&](void* h) { return gentl_.EventKill(h); });
    }
}

// Closes or initialises the library in the middle of the run. After the last close the following
// steps work on a library that is not initialised, with stale handles only, until this action
// draws an initialisation again.
void HostileConsumer::lifetime()
{
    switch (random_() % 3) {
    case 0: {
        // Compared first, as nothing is left to count after the close.
        check_counts("GCCloseLib");
        const GC_ERROR closed = gentl_.GCCloseLib();
        check("GCCloseLib", closed);
        if (closed == GC_ERR_SUCCESS)
            library_closed();
        break;
    }
    case 1: initialised("GCInitLib", gentl_.GCInitLib()); break;
    default: initialised("GCInitLibShared", gentl_.GCInitLibShared());
    }
}

// Only successes count, since a refused initialisation needs no close. The number must match the
// producer's own, or library_closed would end the records too early or too late.
void HostileConsumer::initialised(const std::string& call, GC_ERROR code)
{
    check(call, code);
    if (code == GC_ERR_SUCCESS)
        ++initialisations_;
}

// To be called after each successful GCCloseLib. After two successful initialisations the first
// close brings the count to 1 and changes no record; the second brings it to 0 and makes every
// live handle stale.
void HostileConsumer::library_closed()
{
    // Shared initialisations count: only the last close ends the handles, the others leave them open.
    if (--initialisations_ > 0)
        return;
    stale_.insert(stale_.end(), live_.begin(), live_.end());
    live_.clear();
}

} // namespace GenTL::Testing
