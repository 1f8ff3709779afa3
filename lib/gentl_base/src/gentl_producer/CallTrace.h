#pragma once
#include "gentl_producer/EnumNames.h"
#include "util/Error.h"

#include <GenTL/GenTL.h>
#include <spdlog/logger.h>

#include <concepts>
#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>

// Call traces: the three lines every export may write, and the renderers that turn its
// arguments into text. Callers render only after a trace gate has given them a logger.
namespace GenTL::Producer {

void trace_call_begin(spdlog::logger& logger, std::string_view qualified_name, std::string_view arguments,
                      const std::source_location& where);
void trace_call_failed(spdlog::logger& logger, std::string_view qualified_name, const Error& error,
                       const std::source_location& where);
void trace_call_succeeded(spdlog::logger& logger, std::string_view qualified_name, std::string_view outputs,
                          const std::source_location& where);

// One rendered argument each; `join` puts them together with ", ".
namespace TraceArg {

// Handles and pointers shown as addresses: "name = 0x..." or "name = <null>".
std::string address(std::string_view name, const void* value);
std::string boolean(std::string_view name, bool value);
// Texts are cut to their first line.
std::string text(std::string_view name, const char* value);
std::string enumerated(std::string_view name, int32_t value, EnumNameFunction names);

template <std::integral T>
std::string value(std::string_view name, T number)
{
    if constexpr (std::same_as<T, bool>)
        return boolean(name, number);
    else
        return fmt::format("{} = {}", name, number);
}

std::string null_pointer(std::string_view name);
// A rendered argument with "*" in front.
std::string dereferenced(const std::string& rendered);

// Out-parameters: the pointed-to value under the name, with "*" in front, or "<null>".
template <std::integral T>
std::string pointee(std::string_view name, const T* pointer)
{
    return pointer == nullptr ? null_pointer(name) : dereferenced(value(name, *pointer));
}
std::string pointee_address(std::string_view name, void* const* pointer);
std::string pointee_enumerated(std::string_view name, const int32_t* pointer, EnumNameFunction names);

std::string join(std::initializer_list<std::string> arguments);

} // namespace TraceArg

// Renderers named after the expression that calls them; the shown name is cut out of it.
namespace Debug {

// An info buffer shown by its data type; the name is between the first "(" and the first ",".
std::string dump_void_ptr(std::string_view expression, const void* pBuffer, const INFO_DATATYPE* piType);
// Up to 16 bytes in hex; the name is between the first "(" and the last ",".
std::string dump_buffer(std::string_view expression, const void* data, size_t size);
// The name is between the first "{" and the last "}".
std::string dump_hex(std::string_view expression, uint64_t value);

} // namespace Debug

} // namespace GenTL::Producer

// Call-site helpers that pass the expression text along with the values.
#define QRV_DUMP_VOID_PTR(buffer, type) \
    ::GenTL::Producer::Debug::dump_void_ptr("Debug::dump_void_ptr(" #buffer ", " #type ")", buffer, type)
#define QRV_DUMP_BUFFER(data, size) \
    ::GenTL::Producer::Debug::dump_buffer("Debug::dump_buffer(" #data ", " #size ")", data, size)
#define QRV_DUMP_HEX(value) ::GenTL::Producer::Debug::dump_hex("Debug::dump_hex{ " #value " }", value)
