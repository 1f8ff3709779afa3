/*
 * Finds nodes by name, and detects or removes links that name no node of the list. Both the
 * pruning and the check gather the names of all nodes into one set, then visit each variant and
 * look at the one link list that pruned_links picks for its kind. Other link fields, such as
 * pInvalidator or pValue, are neither examined nor changed. After prune_dangling_links,
 * has_dangling_links gives false until a name or link changes.
 */
#include <genicam_gen/node_list.h>

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace genicam_gen {
namespace {

using name_set = std::unordered_set<std::string_view>;

// The set holds views of the names inside the records, so it must not outlive the list or a change
// to a Name. Duplicate names collapse into one entry.
name_set collect_names(const node_list& list) {
    name_set names;
    for (const auto& entry : list) {
        names.insert(std::visit([](const node_base& record) -> std::string_view { return record.Name; }, entry));
    }
    return names;
}

// The link list of a node that the pruning examines: pFeature of a Category, pSelected of the selector
// kinds; null for every other kind.
template <class Record>
auto* pruned_links(Record& record) {
    using links = std::conditional_t<std::is_const_v<Record>, const std::vector<link_elem>, std::vector<link_elem>>;
    using kind = std::remove_const_t<Record>;
    if constexpr (std::is_same_v<kind, Category>) {
        return &record.pFeature;
    } else if constexpr (std::is_same_v<kind, IntReg> || std::is_same_v<kind, MaskedIntReg> ||
                         std::is_same_v<kind, Boolean> || std::is_same_v<kind, Integer> ||
                         std::is_same_v<kind, Enumeration>) {
        return &record.pSelected;
    } else {
        return static_cast<links*>(nullptr);
    }
}

}  // namespace

std::unique_ptr<node_list> make_node_list() {
    return std::make_unique<node_list>();
}

node_base* find_node_by_name(node_list& list, std::string_view name) {
    for (auto& entry : list) {
        auto& record = std::visit([](node_base& base) -> node_base& { return base; }, entry);
        // With duplicate names the first in list order wins. The pointer refers to the list's own
        // element and lasts no longer than it.
        if (record.Name == name) return &record;
    }
    return nullptr;
}

void prune_dangling_links(node_list& list) {
    const auto names = collect_names(list);
    for (auto& entry : list) {
        std::visit(
            [&](auto& record) {
                if (auto* links = pruned_links(record)) {
                    // Only links are erased here, no nodes, so the views in names stay valid
                    // through the loop.
                    std::erase_if(*links, [&](const link_elem& link) { return !names.contains(link); });
                }
            },
            entry);
    }
}

bool has_dangling_links(const node_list& list) {
    const auto names = collect_names(list);
    return std::any_of(list.begin(), list.end(), [&](const node& entry) {
        return std::visit(
            [&](const auto& record) {
                const auto* links = pruned_links(record);
                return links != nullptr && std::any_of(links->begin(), links->end(), [&](const link_elem& link) {
                           return !names.contains(link);
                       });
            },
            entry);
    });
}

}  // namespace genicam_gen
