#pragma once
// The time of each port write against a bound. A port write does no frame-sized work in the consumer's thread:
// after a raw size of 16384 x 16384 an AcquisitionStart or a GeneratorSourcePath write takes about a millisecond
// in a release build, while touching the frame's memory once takes seconds (here, under the sanitizer, a memset
// of a pattern of 768 MiB took 1.7 to 3.4 s of its own and of one of 2 GiB 5 to 9 s).
//
// Under AddressSanitizer a write that allocates or frees a frame-sized block takes longer all the same: the
// sanitizer writes a byte of shadow memory per 8 bytes of the block on each allocation and free, 96 MiB for a
// block of 768 MiB, and faulting in those fresh pages took 0.3 to 1 s per write on a loaded machine here. The
// target keeps the shadow in huge pages and resident (see __asan_default_options in the target), and a write
// near or over the bound is measured again without the sanitizer's share, by allocating and freeing blocks of
// the sizes that came and went during the write. On a busy core a write also waits while other processes run
// on its processor: on one core shared with two busy loops healthy writes of 2 GiB frames took up to 4 s, two
// thirds of it waiting so, and one left 2.6 s after the sanitizer's share. The time the kernel counts the thread
// as ready to run but not running is set apart too. What remained of healthy writes still reached 0.8 s at
// frames of 2 GiB on a machine at load 17 (shadow at fresh addresses, and the load), hence a bound of 2 s: a
// write whose own time stays over it is a finding.
#include "FirstDevice.h"

#include "virtual_camera/features/RemoteDeviceRegisterTable.h"

#include <fmt/format.h>
#include <fcntl.h>
#include <sanitizer/allocator_interface.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace GenTL::Testing {

inline constexpr std::chrono::milliseconds slowest_port_write{2000};

// The time the thread that made it has spent ready to run while its processor ran something else: the second
// figure of its schedstat. Zero where the kernel does not keep it.
class RunQueueWait {
public:
    RunQueueWait() : schedstat_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~RunQueueWait()
    {
        if (schedstat_ >= 0)
            ::close(schedstat_);
    }
    RunQueueWait(const RunQueueWait&) = delete;
    RunQueueWait& operator=(const RunQueueWait&) = delete;

    std::chrono::nanoseconds total() const
    {
        std::array<char, 96> text{};
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (schedstat_ < 0 || ::pread(schedstat_, text.data(), text.size() - 1, 0) <= 0 ||
            std::sscanf(text.data(), "%llu %llu", &running, &waiting) != 2)
            return {};
        return std::chrono::nanoseconds(waiting);
    }

private:
    int schedstat_;
};

// How long `work` took the calling thread, and how much of that it waited for a processor.
struct ThreadTime {
    std::chrono::nanoseconds in_all{0};
    std::chrono::nanoseconds waiting{0};

    std::chrono::nanoseconds running() const { return in_all - std::min(waiting, in_all); }
};

template <typename Work>
ThreadTime time_thread(const RunQueueWait& queue, Work&& work)
{
    const auto waited_before = queue.total();
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto in_all = std::chrono::steady_clock::now() - start;
    const auto waited = queue.total() - waited_before;
    return {in_all, std::max(waited, std::chrono::nanoseconds{0})};
}

// The heap blocks of 1 MiB and more allocated or freed, by any thread, while the log is open.
class LargeBlockLog {
public:
    static constexpr std::size_t smallest = std::size_t{1} << 20;

    struct Event {
        std::size_t size = 0;
        bool freed = false;
    };

    LargeBlockLog() { __sanitizer_install_malloc_and_free_hooks(&on_malloc, &on_free); }

    void open()
    {
        count_ = 0;
        open_ = true;
    }
    void close() { open_ = false; }

    // The logged events; a write with more than are kept counts its first ones only.
    std::vector<Event> events() const
    {
        std::vector<Event> logged;
        for (std::size_t i = 0; i < std::min<std::size_t>(count_, capacity); ++i)
            logged.push_back({sizes_[i], freed_[i]});
        return logged;
    }

    // How long the sanitizer takes now for the same allocations and frees, without waiting for a processor. The
    // blocks allocated stay, as the write's did, until the blocks of the frees, allocated outside the time, have
    // been freed.
    static std::chrono::nanoseconds replay(const std::vector<Event>& events, const RunQueueWait& queue)
    {
        std::vector<void*> allocated;
        std::vector<void*> to_free;
        for (const Event& event : events)
            if (event.freed)
                to_free.push_back(std::malloc(event.size));
        const ThreadTime time = time_thread(queue, [&] {
            for (const Event& event : events)
                if (!event.freed)
                    allocated.push_back(std::malloc(event.size));
            for (void* block : to_free)
                std::free(block);
        });
        for (void* block : allocated)
            std::free(block);
        return time.running();
    }

private:
    static constexpr std::size_t capacity = 64;

    static void on_malloc(const volatile void*, std::size_t size) { log(size, false); }
    static void on_free(const volatile void* block)
    {
        if (open_ && __sanitizer_get_ownership(block) != 0)
            log(__sanitizer_get_allocated_size(block), true);
    }
    static void log(std::size_t size, bool freed)
    {
        if (!open_ || size < smallest)
            return;
        if (const std::size_t slot = count_++; slot < capacity) {
            sizes_[slot] = size;
            freed_[slot] = freed;
        }
    }

    inline static std::atomic<bool> open_{false};
    inline static std::atomic<std::size_t> count_{0};
    inline static std::array<std::atomic<std::size_t>, capacity> sizes_{};
    inline static std::array<std::atomic<bool>, capacity> freed_{};
};

// Times the port writes of the campaign; one whose own time is over the bound aborts, so that libFuzzer keeps
// the input as a crash. The slowest is reported at exit beside the bound.
class PortWriteTimer {
public:
    static constexpr std::array<const char*, 5> port_names{"system", "interface", "device", "stream",
                                                           "remote device"};
    static constexpr std::size_t remote_port = 4;

    ~PortWriteTimer()
    {
        if (!slowest_write_.empty())
            std::fprintf(stderr, "port_writes: the slowest port write took %s; the bound is %.3f s\n",
                         slowest_write_.c_str(), seconds(slowest_port_write));
    }

    GC_ERROR write(LinkedProducer& gentl, std::size_t port_index, PORT_HANDLE port, uint64_t address,
                   const std::vector<uint8_t>& bytes, size_t& written)
    {
        GC_ERROR code = GC_ERR_SUCCESS;
        blocks_.open();
        const ThreadTime time = time_thread(run_queue_, [&] {
            code = gentl.GCWritePort(port, address, bytes.empty() ? nullptr : bytes.data(), &written);
        });
        blocks_.close();
        const auto running = time.running();
        if (running <= slowest_ && running <= slowest_port_write)
            return code;
        // The sanitizer's share is measured again only for a write near or over the bound, since that takes as
        // long; the slowest write is told with it.
        const std::vector<LargeBlockLog::Event> events = blocks_.events();
        const bool near = running > slowest_port_write / 2;
        const auto sanitizer =
            near && !events.empty() ? LargeBlockLog::replay(events, run_queue_) : std::chrono::nanoseconds{0};
        const auto own = running - std::min(sanitizer, running);
        const std::string what = describe(own, time, sanitizer, events) +
                                 fmt::format(": {}, {} bytes, answered {}", describe(port_index, address),
                                             bytes.size(), static_cast<int>(code));
        if (own > slowest_port_write) {
            std::fprintf(stderr, "port_writes: a port write took %s, over the bound of %.3f s\n", what.c_str(),
                         seconds(slowest_port_write));
            std::abort();
        }
        if (own > slowest_) {
            slowest_ = own;
            slowest_write_ = what;
        }
        return code;
    }

private:
    static double seconds(std::chrono::nanoseconds time) { return std::chrono::duration<double>(time).count(); }

    // "remote device port, WidthRegister + 0", or the module's port and the address.
    static std::string describe(std::size_t port, uint64_t address)
    {
        if (port == remote_port) {
            const auto& table = VirtualCamera::remote_device_registers;
            for (std::size_t row = 0; row < table.size(); ++row) {
                const uint64_t start = VirtualCamera::remote_register_address(row);
                if (address >= start && address < start + table[row].length)
                    return fmt::format("remote device port, {} + {}", table[row].register_name, address - start);
            }
        }
        return fmt::format("{} port, address {:#x}", port_names[port], address);
    }

    // "0.012 s", or its own time and the shares set apart: the time it waited for a processor, and the
    // sanitizer's when it was measured; with the heap blocks that came and went during the write.
    static std::string describe(std::chrono::nanoseconds own, const ThreadTime& time,
                                std::chrono::nanoseconds sanitizer, const std::vector<LargeBlockLog::Event>& events)
    {
        std::size_t allocated = 0;
        std::size_t freed = 0;
        for (const LargeBlockLog::Event& event : events)
            (event.freed ? freed : allocated) += event.size;
        std::string less;
        if (time.waiting >= std::chrono::milliseconds{1})
            less = fmt::format("{:.3f} s waiting for a processor", seconds(time.waiting));
        if (sanitizer.count() > 0)
            less += fmt::format("{}{:.3f} s that the sanitizer takes now to allocate {} MiB and free {} MiB of heap "
                                "blocks",
                                less.empty() ? "" : " and ", seconds(sanitizer), allocated >> 20, freed >> 20);
        std::string text = less.empty() ? fmt::format("{:.3f} s", seconds(time.in_all))
                                        : fmt::format("{:.3f} s of its own ({:.3f} s in all, less {})", seconds(own),
                                                      seconds(time.in_all), less);
        if (!events.empty() && sanitizer.count() == 0)
            text += fmt::format(", allocating {} MiB and freeing {} MiB of heap blocks", allocated >> 20, freed >> 20);
        return text;
    }

    RunQueueWait run_queue_;
    LargeBlockLog blocks_;
    std::chrono::nanoseconds slowest_{0};
    std::string slowest_write_;
};

} // namespace GenTL::Testing
