#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace GenTL::Producer {

// The positions of a list's entries by their ID, so that a lookup by ID takes constant time however
// long the list. IDs need not be unique: the positions of one ID form a chain in list order.
// The index views the IDs it is given: their list keeps them in place while the index is in use.
class IdIndex {
public:
    IdIndex() = default;
    // The index of `list`, whose entries give their ID through `id_of`.
    template <typename List, typename IdOf>
    IdIndex(const List& list, IdOf&& id_of)
    {
        Table& table = this->table();
        table.chains.reserve(list.size());
        table.next.reserve(list.size());
        for (std::size_t position = 0; position < list.size(); ++position)
            add(std::invoke(id_of, list[position]), position);
    }

    // Positions come in increasing order. One that is never added is not found: a record whose
    // indexing failed is only missing from the index.
    void add(std::string_view id, std::size_t position);
    // The first position with this ID; nothing when no entry has it.
    std::optional<std::size_t> first(std::string_view id) const;
    // Calls `visit` with every position that has this ID, in list order.
    template <typename Visit>
    void for_each(std::string_view id, Visit&& visit) const
    {
        for (std::optional<std::size_t> position = first(id); position; position = table_->next[*position])
            visit(*position);
    }

private:
    struct Chain {
        std::size_t first;
        std::size_t last;
    };

    // The chains come from blocks that are freed only with the table: an index is dropped whole, and
    // a node each would cost a free each.
    struct Table {
        std::pmr::monotonic_buffer_resource memory;
        std::pmr::unordered_map<std::string_view, Chain> chains{&memory};
        std::vector<std::optional<std::size_t>> next; // by position: the next one with the same ID
    };

    // Made at the first add: an empty index allocates nothing.
    Table& table();

    std::unique_ptr<Table> table_; // moves with the index while its chains point into its blocks
};

} // namespace GenTL::Producer
