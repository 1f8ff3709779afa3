#pragma once
#include "util/GenApiInterfaceBuilder.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace GenTL::Producer {

// A list that a selector indexes, read at every access, with the mutex that guards it (none when
// the list never changes).
template <typename T>
struct SelectableItems {
    const std::vector<T>& items;
    std::mutex* mutex = nullptr;

    std::unique_lock<std::mutex> lock() const
    {
        return mutex != nullptr ? std::unique_lock(*mutex) : std::unique_lock<std::mutex>();
    }
};

// The feature and the register behind its value are read only while `availability` reads true, so
// that a consumer walking the registers does not read one of an item that is not there.
template <typename Feature>
void set_available_with(Util::GenApiInterfaceBuilder& builder, Feature& feature, const std::string& availability)
{
    feature.pIsAvailable = availability;
    if (!feature.Value.is_link())
        return;
    if (genicam_gen::node_base* reg = genicam_gen::find_node_by_name(*builder.nodes, feature.Value.link))
        reg->pIsAvailable = availability;
}

// A 0-based selector over `list`: the Integer `name` from the reference on a read-write register
// bound to `index` (any value is stored), its maximum (items - 1, 0 when empty) and its
// availability (items not empty) on read-only registers. Answers the availability register, the
// pIsAvailable of the selected features.
template <typename T>
const genicam_gen::IntReg& add_selector(Util::GenApiInterfaceBuilder& builder, const std::string& name,
                                        SelectableItems<T> list, std::atomic<uint32_t>& index,
                                        const std::string& invalidator, std::optional<uint64_t> event_id)
{
    genicam_gen::IntReg& max_reg =
        builder.add_reg_rw(name + "MaxRegister", Util::ScalarGetter<uint32_t>([list](uint32_t& value) {
                               const auto lock = list.lock();
                               value = list.items.empty() ? 0 : static_cast<uint32_t>(list.items.size() - 1);
                               return Error();
                           }));
    genicam_gen::IntReg& available_reg =
        builder.add_reg_rw(name + "AvailableRegister", Util::ScalarGetter<bool>([list](bool& value) {
                               const auto lock = list.lock();
                               value = !list.items.empty();
                               return Error();
                           }));
    genicam_gen::IntReg& value_reg = builder.add_reg_rw(
        name + "Register", Util::ScalarGetter<uint32_t>([&index](uint32_t& value) {
            value = index.load();
            return Error();
        }),
        Util::ScalarSetter<uint32_t>([&index](uint32_t value) {
            index.store(value);
            return Error();
        }));
    genicam_gen::Integer& selector = builder.add_node<genicam_gen::Integer>(name);
    selector.Value.set_link(value_reg.Name);
    selector.Min.set_value(0);
    selector.Max.set_link(max_reg.Name);
    selector.pIsAvailable = available_reg.Name;
    if (!invalidator.empty()) {
        for (genicam_gen::IntReg* reg : {&max_reg, &available_reg, &value_reg})
            reg->pInvalidator.push_back(invalidator);
    }
    if (event_id) {
        max_reg.EventID = event_id;
        available_reg.EventID = event_id;
        selector.EventID = event_id;
    }
    return available_reg;
}

// A getter of one field of the selected item; -1017 "<name> (<index>) >= num items (<count>)"
// when the index is beyond the list.
template <typename R, typename T, typename Extractor>
Util::ScalarGetter<R> build_item_query(SelectableItems<T> list, std::atomic<uint32_t>& index, std::string name,
                                       Extractor extractor)
{
    return [list, &index, name = std::move(name), extractor = std::move(extractor)](R& value) {
        const auto lock = list.lock();
        const uint32_t selected = index.load();
        if (selected >= list.items.size())
            return Error(GC_ERR_INVALID_INDEX, "{} ({}) >= num items ({})", name, selected, list.items.size());
        value = static_cast<R>(extractor(list.items[selected]));
        return Error();
    };
}

// An address of the selected item: IPv4 (4 bytes) for a uint32 result, MAC (8 bytes) for int64.
template <typename R, typename T, typename Extractor>
void add_item_integer(Util::GenApiInterfaceBuilder& builder, const std::string& name, SelectableItems<T> list,
                      std::atomic<uint32_t>& index, Extractor extractor, const std::string& availability)
{
    static_assert(std::is_same_v<R, uint32_t> || std::is_same_v<R, int64_t>);
    Util::ScalarGetter<R> query = build_item_query<R>(list, index, name, std::move(extractor));
    genicam_gen::Integer& feature = [&]() -> genicam_gen::Integer& {
        if constexpr (std::is_same_v<R, uint32_t>)
            return builder.add_ip_address(name, std::move(query));
        else
            return builder.add_mac_address(name, std::move(query));
    }();
    set_available_with(builder, feature, availability);
}

} // namespace GenTL::Producer
