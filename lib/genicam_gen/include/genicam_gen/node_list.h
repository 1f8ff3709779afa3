#pragma once
// The ordered list that owns the nodes of one document being built. The list order is the order in
// which the writer emits the elements; references to nodes stay valid while later nodes are appended.
#include <list>
#include <memory>
#include <string_view>
#include <variant>

#include <genicam_gen/node.h>

namespace genicam_gen {

class node_list {
public:
    // Moves the record into a new node at the end; the reference lasts as long as the list.
    template <node_kind Kind>
    Kind& append(Kind record) {
        return std::get<Kind>(nodes_.emplace_back(std::in_place_type<Kind>, std::move(record)));
    }

    auto begin() { return nodes_.begin(); }
    auto end() { return nodes_.end(); }
    auto begin() const { return nodes_.begin(); }
    auto end() const { return nodes_.end(); }
    bool empty() const { return nodes_.empty(); }
    std::size_t size() const { return nodes_.size(); }

private:
    std::list<node> nodes_;
};

std::unique_ptr<node_list> make_node_list();

namespace detail {
template <node_kind Kind, class List>
auto* find_first_of_kind(List& list, std::string_view name) {
    for (auto& entry : list) {
        if (auto* record = std::get_if<Kind>(&entry); record != nullptr && record->Name == name) return record;
    }
    return static_cast<decltype(std::get_if<Kind>(&*list.begin()))>(nullptr);
}
}  // namespace detail

// The first node of that kind whose Name equals `name`, or null; nodes of other kinds are skipped.
template <node_kind Kind>
Kind* find_node_by_name(node_list& list, std::string_view name) {
    return detail::find_first_of_kind<Kind>(list, name);
}

template <node_kind Kind>
const Kind* find_node_by_name(const node_list& list, std::string_view name) {
    return detail::find_first_of_kind<Kind>(list, name);
}

// The shared part of the first node of any kind whose Name equals `name`, or null.
node_base* find_node_by_name(node_list& list, std::string_view name);

// Drops from every Category's pFeature list and from the pSelected lists of IntReg, MaskedIntReg,
// Boolean, Integer and Enumeration each Name that no node of the list carries. No other link is touched.
void prune_dangling_links(node_list& list);

// Whether one of the links that the pruning examines names no node of the list.
bool has_dangling_links(const node_list& list);

}  // namespace genicam_gen
