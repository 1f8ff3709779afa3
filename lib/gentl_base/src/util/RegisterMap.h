#pragma once
#include "util/ReadWrite.h"
#include "util/RegisterMapEntry.h"
#include "util/ValueRef.h"

#include <genicam_gen/register_base.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace GenTL::Producer::Util {

// One register: the addresses [address, address + length) bound to an entry. An exact register
// accepts only accesses of the whole register.
struct RegisterMapRecord {
    uint64_t address = 0;
    uint64_t length = 0;
    std::unique_ptr<RegisterMapEntry> entry;
    bool exact = false;
};

struct RegisterPlacement {
    uint64_t address = 0;
    uint64_t length = 0;
};

// A port's register address space. Filled once while the port builds its description, only read
// afterwards, so lookups take no lock; the entries guard the state behind them.
class RegisterMap {
public:
    explicit RegisterMap(uint64_t start_address) : next_address_(start_address) {}
    // The document register refers to this object's own text.
    RegisterMap(const RegisterMap&) = delete;
    RegisterMap& operator=(const RegisterMap&) = delete;

    // Hands out `length` addresses; the next allocation starts at a multiple of 4.
    uint64_t allocate_address(uint64_t length);
    // The node's first address, allocated from its Length when it carries none yet.
    RegisterPlacement address_of(genicam_gen::register_base& node);

    // Overlapping records are allowed; the one inserted first serves the addresses they share.
    void insert(uint64_t address, uint64_t length, std::unique_ptr<RegisterMapEntry> entry, bool exact);

    // Each adder places the node (filling its Length when a default applies) and binds one record.
    // Scalar registers default to the width of their value and accept whole accesses only; text,
    // span and command registers judge their own bounds.
    template <RegisterScalar T>
    void add_value_ref(genicam_gen::register_base& node, T* value, WriteHook on_write = {});
    void add_value_ref(genicam_gen::register_base& node, std::string* value, WriteHook on_write = {});

    template <RegisterScalar T>
    void add_read_write(genicam_gen::register_base& node, std::type_identity_t<ScalarGetter<T>> get,
                        std::type_identity_t<ScalarSetter<T>> set = {});
    void add_read_write(genicam_gen::register_base& node, StringGetter get, StringSetter set = {});
    void add_read_write(genicam_gen::register_base& node, TextGetter get, TextSetter set = {});
    void add_read_write(genicam_gen::register_base& node, SpanGetter get, SpanSetter set);
    void add_read_write(genicam_gen::register_base& node, CommandAction action);
    // An array of `count` 8-byte elements at a chosen address; no address is allocated.
    void add_read_write(uint64_t address, uint64_t count, IndexedGetter get, IndexedSetter set);

    // Keeps the module's GenApi document and serves it, NUL-terminated and read-only, at `address`.
    void set_document(uint64_t address, std::string text);

    const RegisterMapRecord* find(uint64_t address) const;
    Error read(uint64_t address, void* buffer, size_t& size) const;
    Error write(uint64_t address, const void* buffer, size_t& size) const;

    std::span<const RegisterMapRecord> records() const { return records_; }
    uint64_t next_address() const { return next_address_; }
    const std::string& document() const { return document_; }

private:
    // Gives the node `default_length` when it has no Length, places it and inserts the entry
    // that `make_entry` builds for the register's length.
    template <typename MakeEntry>
    void bind(genicam_gen::register_base& node, std::optional<uint64_t> default_length, bool exact,
              MakeEntry make_entry);
    template <typename Entry, typename... Args>
    static std::unique_ptr<RegisterMapEntry> make(Args&&... args)
    {
        return std::make_unique<Entry>(std::forward<Args>(args)...);
    }
    struct Access {
        const RegisterMapRecord* record;
        uint64_t offset;
    };
    // The record that may serve an access of `size` bytes at `address`, or why none may.
    Expected<Access> locate(uint64_t address, size_t size) const;

    std::vector<RegisterMapRecord> records_;
    uint64_t next_address_;
    std::string document_;
};

template <typename MakeEntry>
void RegisterMap::bind(genicam_gen::register_base& node, std::optional<uint64_t> default_length, bool exact,
                       MakeEntry make_entry)
{
    if (default_length && node.Length.is_unset())
        node.Length.set_value(*default_length);
    const RegisterPlacement placement = address_of(node);
    insert(placement.address, placement.length, make_entry(placement.length), exact);
}

template <RegisterScalar T>
void RegisterMap::add_value_ref(genicam_gen::register_base& node, T* value, WriteHook on_write)
{
    bind(node, register_width<T>, true,
         [&](uint64_t) { return make<ValueRef<T>>(value, std::move(on_write)); });
}

template <RegisterScalar T>
void RegisterMap::add_read_write(genicam_gen::register_base& node, std::type_identity_t<ScalarGetter<T>> get,
                                 std::type_identity_t<ScalarSetter<T>> set)
{
    bind(node, register_width<T>, true,
         [&](uint64_t) { return make<ReadWrite<T>>(std::move(get), std::move(set)); });
}

} // namespace GenTL::Producer::Util
