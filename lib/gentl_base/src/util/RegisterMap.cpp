/*
 * Builds a port's register space and routes accesses to the entries behind it. The adders place a
 * node, wrap the caller's functions in a matching entry and append a record. Later, read and write
 * use locate to find the record covering the address, turn the address into an offset and pass the
 * access on to the entry.
 */
#include "util/RegisterMap.h"

#include "util/ReadWriteSpan.h"
#include "util/ReadWriteString.h"
#include "util/ReadWriteString_func.h"
#include "util/ReadWriteWithIndex.h"
#include "util/RegCommand.h"

#include <algorithm>

namespace GenTL::Producer::Util {

namespace {
constexpr uint64_t register_alignment = 4;
constexpr uint64_t command_length = 1;
} // namespace

// Rounding is applied to the next address, not the returned one: from 100, a length of 6 returns
// 100 and moves next_address_ to 106, then up to 108. An unaligned start address is therefore
// handed out as it is.
uint64_t RegisterMap::allocate_address(uint64_t length)
{
    const uint64_t address = next_address_;
    next_address_ += length;
    if (const uint64_t misalignment = next_address_ % register_alignment; misalignment != 0)
        next_address_ += register_alignment - misalignment;
    return address;
}

RegisterPlacement RegisterMap::address_of(genicam_gen::register_base& node)
{
    const uint64_t length = node.Length.value;
    // An address already on the node is kept and does not advance next_address_. A newly allocated
    // one is stored in the node, so a second call returns the same placement.
    if (node.Address.empty())
        node.Address.push_back(static_cast<int64_t>(allocate_address(length)));
    return {static_cast<uint64_t>(node.Address.front()), length};
}

void RegisterMap::insert(uint64_t address, uint64_t length, std::unique_ptr<RegisterMapEntry> entry, bool exact)
{
    records_.push_back(RegisterMapRecord{address, length, std::move(entry), exact});
}

void RegisterMap::add_value_ref(genicam_gen::register_base& node, std::string* value, WriteHook on_write)
{
    // Without a default, the length is whatever the node carries. Capturing by reference works
    // because bind calls the lambda before it returns.
    bind(node, std::nullopt, false,
         [&](uint64_t length) { return make<ValueRef<std::string>>(length, value, std::move(on_write)); });
}

void RegisterMap::add_read_write(genicam_gen::register_base& node, StringGetter get, StringSetter set)
{
    bind(node, std::nullopt, false,
         [&](uint64_t length) { return make<ReadWriteString>(length, std::move(get), std::move(set)); });
}

void RegisterMap::add_read_write(genicam_gen::register_base& node, TextGetter get, TextSetter set)
{
    bind(node, std::nullopt, false,
         [&](uint64_t length) { return make<ReadWriteString_func>(length, std::move(get), std::move(set)); });
}

void RegisterMap::add_read_write(genicam_gen::register_base& node, SpanGetter get, SpanSetter set)
{
    bind(node, std::nullopt, false,
         [&](uint64_t length) { return make<ReadWriteSpan>(length, std::move(get), std::move(set)); });
}

void RegisterMap::add_read_write(genicam_gen::register_base& node, CommandAction action)
{
    // The one-byte default applies only when the node has no Length of its own.
    bind(node, command_length, false, [&](uint64_t) { return make<RegCommand>(std::move(action)); });
}

void RegisterMap::add_read_write(uint64_t address, uint64_t count, IndexedGetter get, IndexedSetter set)
{
    // Four elements cover 32 bytes. The record is not exact because each access takes a single
    // element, which the entry checks.
    insert(address, count * sizeof(int64_t), make<ReadWriteWithIndex>(count, std::move(get), std::move(set)),
           false);
}

void RegisterMap::set_document(uint64_t address, std::string text)
{
    // The text moves into the member first, since the length and the pointer given to the entry
    // both refer to it.
    document_ = std::move(text);
    // One more byte than the text: whole-register reads end with the terminating NUL.
    const uint64_t length = document_.size() + 1;
    insert(address, length, make<ValueRef<const std::string>>(length, &document_), false);
}

const RegisterMapRecord* RegisterMap::find(uint64_t address) const
{
    const auto covers = [address](const RegisterMapRecord& record) {
        // Comparing the distance avoids overflow in address + length, and the first test keeps the
        // subtraction from wrapping. A record at 100 with length 6 covers 105 but not 106; one of
        // length 0 covers nothing.
        return record.address <= address && address - record.address < record.length;
    };
    const auto found = std::find_if(records_.begin(), records_.end(), covers);
    // The result points into records_, so a later insert can invalidate it.
    return found == records_.end() ? nullptr : &*found;
}

Expected<RegisterMap::Access> RegisterMap::locate(uint64_t address, size_t size) const
{
    const RegisterMapRecord* record = find(address);
    if (record == nullptr)
        return Error(GC_ERR_INVALID_ADDRESS);
    const uint64_t offset = address - record->address;
    // Other records are matched by the first byte alone, so an access running past their end is
    // left to the entry to judge.
    if (record->exact && (offset != 0 || size != record->length))
        return Error(GC_ERR_INVALID_PARAMETER);
    return Access{record, offset};
}

Error RegisterMap::read(uint64_t address, void* buffer, size_t& size) const
{
    auto access = locate(address, size);
    if (!access)
        return std::move(access).error();
    // Passing size by reference lets the entry's lowered byte count reach the caller.
    return access->record->entry->read(access->offset, static_cast<std::byte*>(buffer), size);
}

Error RegisterMap::write(uint64_t address, const void* buffer, size_t& size) const
{
    auto access = locate(address, size);
    if (!access)
        return std::move(access).error();
    return access->record->entry->write(access->offset, static_cast<const std::byte*>(buffer), size);
}

} // namespace GenTL::Producer::Util
