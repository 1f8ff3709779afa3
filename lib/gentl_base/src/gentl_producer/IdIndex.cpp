/*
 * Links equal IDs into chains by position, so that the first match is found by hash and the others
 * by following next.
 */
#include "gentl_producer/IdIndex.h"

namespace GenTL::Producer {

void IdIndex::add(std::string_view id, std::size_t position)
{
    Table& table = this->table();
    // Skipped positions become empty links: adding 0 and then 3 leaves 1 and 2 without a
    // successor.
    table.next.resize(position + 1);
    const auto [chain, added] = table.chains.try_emplace(id, Chain{position, position});
    if (!added) {
        // The old tail must be linked before last moves on.
        table.next[chain->second.last] = position;
        chain->second.last = position;
    }
}

std::optional<std::size_t> IdIndex::first(std::string_view id) const
{
    if (table_ == nullptr)
        return std::nullopt;
    const auto chain = table_->chains.find(id);
    if (chain == table_->chains.end())
        return std::nullopt;
    return chain->second.first;
}

IdIndex::Table& IdIndex::table()
{
    if (table_ == nullptr)
        table_ = std::make_unique<Table>();
    return *table_;
}

} // namespace GenTL::Producer
