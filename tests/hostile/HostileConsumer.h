#pragma once
#include <gentl_consumer/ProducerModule.h>

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace GenTL::Testing {

// Drives the loaded producer with a seeded random sequence of C API calls, valid ones mixed with
// stale, foreign and null handles, wrong sizes, calls out of order and closes on other threads.
// Every answer must be a GenTL code, an error for a stale, foreign or null handle, and before each library
// close the producer's handles and objects must be those of the modules still open; the first answer that
// breaks a rule is kept in `failure()`.
class HostileConsumer {
public:
    HostileConsumer(Consumer::ProducerModule& gentl, uint32_t seed);

    void run(int steps);
    // TLClose on every system still open: what stays alive after that was lost by the producer.
    void close_systems();
    // How often each call succeeded: a run that never got past its first handles proves little.
    const std::map<std::string, int>& successes() const { return successes_; }
    std::string failure() const
    {
        const std::lock_guard lock(failure_mutex_);
        return failure_;
    }

private:
    enum class Kind { system, interface, device, stream, port, buffer, event, count };
    struct Handle {
        void* value;
        Kind kind;
        void* parent = nullptr; // the handle it came from: closing that ends this one too
        int32_t event_type = -1; // events only
    };
    // A handle as picked for a call: its kind and parent while it is live, no kind when it is stale, foreign
    // (memory the producer never handed out) or null.
    struct Picked {
        void* value = nullptr;
        std::optional<Kind> kind;
        void* parent = nullptr;
        operator void*() const { return value; }
    };

    void step();
    void open_something();
    void close_something();
    void close_on_other_thread();
    void calls_below(const Handle& closing, const std::vector<Handle>& below, std::vector<Handle>& closed);
    void run_acquisition();
    void* open_stream_chain();
    void query_something();
    void port_io();
    void acquisition();
    void events();
    void lifetime();

    Picked pick(Kind kind);
    Picked pick_port();
    Picked describe(void* value) const;
    // Whether a call must refuse this handle: not a live one of the kind it takes.
    static bool wrong(const Picked& handle, Kind kind) { return handle.kind != kind; }
    static bool not_a_port(const Picked& handle);
    static bool not_its_buffer(const Picked& stream, const Picked& buffer)
    {
        return wrong(stream, Kind::stream) || wrong(buffer, Kind::buffer) || buffer.parent != stream.value;
    }
    // A call on a handle picked for it, which must fail unless the handle is a live one of `kind`.
    // Arguments drawn besides the handle are drawn before it, as the calls drew them when the seeds were
    // chosen (right to left), so that a seed still makes the run it made.
    template <typename Call>
    void call_on(Kind kind, const std::string& name, Call&& call)
    {
        const Picked handle = pick(kind);
        check(name, call(handle.value), wrong(handle, kind));
    }
    // The same with a stream and one of its buffers.
    template <typename Call>
    void call_on_buffer(const std::string& name, Call&& call)
    {
        const Picked buffer = pick(Kind::buffer);
        const Picked stream = pick(Kind::stream);
        check(name, call(stream.value, buffer.value), not_its_buffer(stream, buffer));
    }
    size_t pick_size();
    uint64_t pick_address();
    uint32_t pick_index();
    int32_t pick_command();
    void* live_child(void* parent, Kind kind, int32_t event_type = -1);
    std::vector<Handle> descendants(void* value) const;
    void add(void* value, Kind kind, void* parent, int32_t event_type = -1);
    void forget(void* value);
    // `refusal_due`: a handle given is stale, foreign or null, so the call must fail.
    void check(const std::string& call, GC_ERROR code, bool refusal_due = false);
    // Before a library close, which ends every handle by definition: what the producer still holds must be
    // what this consumer holds open.
    void check_counts(const std::string& before);
    // Counts a successful GCInitLib or GCInitLibShared.
    void initialised(const std::string& call, GC_ERROR code);
    // After a successful GCCloseLib: the last one ends every handle.
    void library_closed();

    Consumer::ProducerModule& gentl_;
    std::mt19937 random_;
    std::vector<Handle> live_;
    std::vector<Handle> stale_;
    std::deque<std::vector<char>> memory_; // consumer memory announced as buffers; outlives every close
    mutable std::mutex failure_mutex_; // a close on another thread reports too
    std::string failure_;
    std::map<std::string, int> successes_;
    int foreign_ = 0;
    int initialisations_ = 0; // successful initialisations not yet closed
};

} // namespace GenTL::Testing
