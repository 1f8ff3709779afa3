#pragma once
#include "gentl_producer/IdIndex.h"
#include "virtual_camera/RegisteredDevice.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace VirtualCamera {

// The devices of an interface in list order, with an index by ID that every change keeps current, so that
// finding a device by its ID does not walk the list. Reads like the vector it keeps.
class registered_device_list {
public:
    using device_ptr = std::shared_ptr<registered_device>;
    using records = std::vector<device_ptr>;

    void push_back(device_ptr device);
    // Replaces the whole list.
    void assign(records devices);

    // Calls `visit` with every device that has this ID, in list order.
    template <typename Visit>
    void for_each_with_id(std::string_view id, Visit&& visit) const
    {
        positions_.for_each(id, [&](std::size_t position) { visit(devices_[position]); });
    }

    operator const records&() const noexcept { return devices_; }
    std::size_t size() const noexcept { return devices_.size(); }
    bool empty() const noexcept { return devices_.empty(); }
    const device_ptr& operator[](std::size_t position) const { return devices_[position]; }
    const device_ptr& at(std::size_t position) const { return devices_.at(position); }
    const device_ptr& front() const { return devices_.front(); }
    records::const_iterator begin() const noexcept { return devices_.begin(); }
    records::const_iterator end() const noexcept { return devices_.end(); }

private:
    records devices_;
    GenTL::Producer::IdIndex positions_; // of devices_
};

} // namespace VirtualCamera
