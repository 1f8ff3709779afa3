/*
 * Lets frame-making code run against plain lists: it takes a buffer with acquire_buffer and hands
 * it over with deliver_buffer, while the test fills one list and reads the other. One mutex guards
 * both lists, so the two sides may run on different threads. A delivered buffer does not return to
 * the queue by itself; the test must queue it again.
 */
#pragma once
#include "virtual_camera/GeneratorSink.h"
#include "virtual_camera/RegisteredDevice.h"

#include "gentl_producer/Buffer.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// A stream stand-in: hands out the buffers the test queued (newest first) and collects what is delivered.
class fake_sink : public VirtualCamera::generator_sink_base {
public:
    using buffer_ptr = std::shared_ptr<GenTL::Producer::Buffer>;

    fake_sink() : device_(std::make_shared<VirtualCamera::registered_device>(GenTL::Producer::DeviceInfo{"dev"})) {}

    buffer_ptr make_buffer(size_t size)
    {
        auto made = GenTL::Producer::make_buffer_with_trailing_chunk_data(false, nullptr, size, nullptr);
        return std::move(made).value();
    }
    void queue(const buffer_ptr& buffer)
    {
        std::lock_guard lock{mutex_};
        queued_.push_back(buffer);
    }

    buffer_ptr acquire_buffer(bool count_lost) override
    {
        std::lock_guard lock{mutex_};
        if (queued_.empty()) {
            // An empty queue gives a null buffer, and adds to the lost count only when the caller
            // asks for that.
            lost_ += count_lost ? 1 : 0;
            return {};
        }
        auto newest = queued_.back();
        queued_.pop_back();
        newest->reset();
        return newest;
    }
    void deliver_buffer(const buffer_ptr& buffer) override
    {
        std::lock_guard lock{mutex_};
        delivered_.push_back(buffer);
    }
    VirtualCamera::registered_device* device_state() override { return device_.get(); }

    // Returns a copy made under the lock, so the test can walk it while more buffers arrive.
    std::vector<buffer_ptr> delivered()
    {
        std::lock_guard lock{mutex_};
        return delivered_;
    }
    int lost() const { return lost_; }
    VirtualCamera::registered_device& device() { return *device_; }

private:
    std::shared_ptr<VirtualCamera::registered_device> device_;
    std::mutex mutex_;
    std::vector<buffer_ptr> queued_;
    std::vector<buffer_ptr> delivered_;
    int lost_ = 0;
};
