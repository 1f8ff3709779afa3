#pragma once
#include "GenTLConsumer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace GenTL::Testing {

// Drives the loaded producer with a seeded random sequence of C API calls, valid ones mixed with
// stale, foreign and null handles, wrong sizes, calls out of order and closes on other threads.
// Every answer must be a GenTL code; the first one that is not is kept in `failure()`.
class HostileConsumer {
public:
    HostileConsumer(ProducerModule& gentl, uint32_t seed);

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

    void* pick(Kind kind);
    void* pick_port();
    size_t pick_size();
    uint64_t pick_address();
    uint32_t pick_index();
    int32_t pick_command();
    void* live_child(void* parent, Kind kind, int32_t event_type = -1);
    std::vector<Handle> descendants(void* value) const;
    void add(void* value, Kind kind, void* parent, int32_t event_type = -1);
    void forget(void* value);
    void check(const std::string& call, GC_ERROR code);
    // Counts a successful GCInitLib or GCInitLibShared.
    void initialised(const std::string& call, GC_ERROR code);
    // After a successful GCCloseLib: the last one ends every handle.
    void library_closed();

    ProducerModule& gentl_;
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
