/*
 * Builds the text that traces a call and writes it to a logger: a begin line with the arguments,
 * then a failed or a succeeded line. The TraceArg functions render single arguments and join them
 * into one list. The Debug functions take an expression as text, cut the argument's name out of it
 * and add the value, decoding info buffers by the data type passed along, through a constant
 * table. No state is kept between calls.
 */
#include "gentl_producer/CallTrace.h"

#include "gentl_producer/LastError.h"

#include <GenTL/GenTL_producer_ext.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace GenTL::Producer {

namespace {

// The location is passed in because the log entry should point at the traced call, not at this
// helper. The message is finished text, so braces inside it are not read as format fields.
void write_trace(spdlog::logger& logger, spdlog::level::level_enum level, std::string_view message,
                 const std::source_location& where)
{
    logger.log(spdlog::source_loc{where.file_name(), static_cast<int>(where.line()), where.function_name()}, level,
               message);
}

uintptr_t address_of(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

// Returns the text strictly between the two positions, or the whole expression when either is
// missing or they are out of order. For "dump_void_ptr(pBuffer, piType)" the positions are 13 and
// 21, which gives "pBuffer".
std::string_view between(std::string_view expression, size_t open, size_t close)
{
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open)
        return expression;
    return expression.substr(open + 1, close - open - 1);
}

// Copying the bytes avoids any demand on the buffer's alignment. The buffer must be non-null and
// hold at least sizeof(T) bytes.
template <typename T>
T read_value(const void* buffer)
{
    T value;
    std::memcpy(&value, buffer, sizeof value);
    return value;
}

template <typename T>
std::string typed_value(std::string_view cast, std::string_view name, const void* buffer)
{
    return fmt::format("*({}*) {} = {}", cast, name, read_value<T>(buffer));
}

// Info data types whose value a trace shows, with the rule that renders it.
struct ValueRule {
    INFO_DATATYPE type;
    // Called with a non-null buffer only; dump_void_ptr handles null before it looks at the rule.
    std::string (*render)(std::string_view name, const void* buffer);
};

constexpr std::array value_rules{
    ValueRule{INFO_DATATYPE_INT16, [](std::string_view n, const void* b) { return typed_value<int16_t>("int16_t", n, b); }},
    ValueRule{INFO_DATATYPE_UINT16, [](std::string_view n, const void* b) { return typed_value<uint16_t>("uint16_t", n, b); }},
    ValueRule{INFO_DATATYPE_INT32, [](std::string_view n, const void* b) { return typed_value<int32_t>("int32_t", n, b); }},
    ValueRule{INFO_DATATYPE_UINT32, [](std::string_view n, const void* b) { return typed_value<uint32_t>("uint32_t", n, b); }},
    ValueRule{INFO_DATATYPE_INT64, [](std::string_view n, const void* b) { return typed_value<int64_t>("int64_t", n, b); }},
    ValueRule{INFO_DATATYPE_UINT64, [](std::string_view n, const void* b) { return typed_value<uint64_t>("uint64_t", n, b); }},
    ValueRule{INFO_DATATYPE_FLOAT64, [](std::string_view n, const void* b) { return typed_value<double>("double", n, b); }},
    ValueRule{INFO_DATATYPE_PTR,
              [](std::string_view n, const void* b) {
                  return fmt::format("*(void**) {} = {}", n, fmt::ptr(read_value<const void*>(b)));
              }},
    ValueRule{INFO_DATATYPE_BOOL8,
              [](std::string_view n, const void* b) {
                  // Read as a byte, because loading a value other than 0 or 1 into a bool is
                  // undefined; here every nonzero byte shows as true.
                  return fmt::format("*(bool*) {} = {}", n, read_value<uint8_t>(b) != 0);
              }},
    ValueRule{INFO_DATATYPE_SIZET, [](std::string_view n, const void* b) { return typed_value<size_t>("size_t", n, b); }},
    ValueRule{INFO_DATATYPE_PTRDIFF, [](std::string_view n, const void* b) { return typed_value<ptrdiff_t>("ptrdiff_t", n, b); }},
    ValueRule{INFO_DATATYPE_HCY_SIZET3,
              [](std::string_view n, const void* b) {
                  // Reads three size_t values at once, so the buffer must hold all of them, 24
                  // bytes where size_t has 8.
                  const auto sizes = read_value<std::array<size_t, 3>>(b);
                  return fmt::format("{} = [0]: {}, [1]: {} [2]: {}", n, sizes[0], sizes[1], sizes[2]);
              }},
};

const ValueRule* find_value_rule(INFO_DATATYPE type)
{
    const auto found = std::find_if(value_rules.begin(), value_rules.end(),
                                    [type](const ValueRule& rule) { return rule.type == type; });
    // The pointer leads into the constant table and stays valid; null means the type has no rule.
    return found == value_rules.end() ? nullptr : &*found;
}

} // namespace

void trace_call_begin(spdlog::logger& logger, std::string_view qualified_name, std::string_view arguments,
                      const std::source_location& where)
{
    write_trace(logger, spdlog::level::trace, fmt::format(">> {}( {} );", qualified_name, arguments), where);
}

// Logged at info while the begin and success lines use trace, so a logger set to info still shows
// failures, without the arguments.
void trace_call_failed(spdlog::logger& logger, std::string_view qualified_name, const Error& error,
                       const std::source_location& where)
{
    write_trace(logger, spdlog::level::info, fmt::format("<< {}( ... ) FAILED with error ({})", qualified_name, error),
                where);
}

void trace_call_succeeded(spdlog::logger& logger, std::string_view qualified_name, std::string_view outputs,
                          const std::source_location& where)
{
    write_trace(logger, spdlog::level::trace, fmt::format("<< {}( {} ) SUCCEEDED", qualified_name, outputs), where);
}

namespace TraceArg {

std::string null_pointer(std::string_view name)
{
    return fmt::format("{} = <null>", name);
}

// Not `"*" + rendered`: GCC 12 inlines that into a copy it wrongly reports as overlapping (-Wrestrict).
std::string dereferenced(const std::string& rendered)
{
    return fmt::format("*{}", rendered);
}

std::string address(std::string_view name, const void* value)
{
    return value == nullptr ? null_pointer(name) : fmt::format("{} = {:#x}", name, address_of(value));
}

std::string boolean(std::string_view name, bool value)
{
    return fmt::format("{} = {}", name, value);
}

std::string text(std::string_view name, const char* value)
{
    return value == nullptr ? null_pointer(name) : fmt::format("{} = \"{}\"", name, shorten_to_first_line(value));
}

// An empty name from the lookup means an unknown value, which is then shown as its number.
std::string enumerated(std::string_view name, int32_t value, EnumNameFunction names)
{
    const std::string_view enumerator = names(value);
    return enumerator.empty() ? fmt::format("{} = {}", name, value) : fmt::format("{} = {}", name, enumerator);
}

// The star tells two nulls apart: "name = <null>" when the pointer itself is null, "*name =
// <null>" when it points to a null handle.
std::string pointee_address(std::string_view name, void* const* pointer)
{
    return pointer == nullptr ? null_pointer(name) : dereferenced(address(name, *pointer));
}

std::string pointee_enumerated(std::string_view name, const int32_t* pointer, EnumNameFunction names)
{
    return pointer == nullptr ? null_pointer(name) : dereferenced(enumerated(name, *pointer, names));
}

// The separator depends on the text so far, not on the position: an empty first argument leaves no
// comma, while "a", "", "b" gives "a, , b".
std::string join(std::initializer_list<std::string> arguments)
{
    std::string joined;
    for (const std::string& argument : arguments) {
        if (!joined.empty())
            joined += ", ";
        joined += argument;
    }
    return joined;
}

} // namespace TraceArg

namespace Debug {

// The name ends at the first comma. Types without a simple value show only the address, as do
// types missing from the table, together with their number. Null is tested before a rule runs,
// since the rules read through the pointer.
std::string dump_void_ptr(std::string_view expression, const void* pBuffer, const INFO_DATATYPE* piType)
{
    const std::string_view name = between(expression, expression.find('('), expression.find(','));
    if (piType == nullptr)
        return fmt::format("{} = <no type>", name);
    const INFO_DATATYPE type = *piType;
    switch (type) {
    case INFO_DATATYPE_UNKNOWN:
    case INFO_DATATYPE_STRINGLIST:
    case INFO_DATATYPE_BUFFER: return fmt::format("{} = {:#x}", name, address_of(pBuffer));
    case INFO_DATATYPE_STRING:
        // The string is printed whole, unlike in TraceArg::text, and must end with a null
        // character.
        return pBuffer == nullptr ? fmt::format("(char*){} = <nullptr>", name)
                                  : fmt::format("(char*){} = \"{}\"", name, static_cast<const char*>(pBuffer));
    default: break;
    }
    const ValueRule* rule = find_value_rule(type);
    if (rule == nullptr)
        return fmt::format("(unknown type id={}){} = {:#x}", type, name, address_of(pBuffer));
    return pBuffer == nullptr ? TraceArg::null_pointer(name) : rule->render(name, pBuffer);
}

// The name runs to the last comma, so commas inside the first argument survive and only the size
// is cut off. At most 16 bytes are shown, and longer data is marked with dots.
std::string dump_buffer(std::string_view expression, const void* data, size_t size)
{
    const std::string_view name = between(expression, expression.find('('), expression.rfind(','));
    if (data == nullptr)
        return TraceArg::null_pointer(name);
    const auto* bytes = static_cast<const uint8_t*>(data);
    std::string text = fmt::format("{} = <", name);
    for (size_t i = 0; i < std::min<size_t>(size, 16); ++i)
        fmt::format_to(std::back_inserter(text), "{:02x}", bytes[i]);
    if (size > 16)
        text += "... ";
    text += "> Bytes";
    // Sizes 4 and 8 are also shown as one number in host byte order: on a little-endian host the
    // bytes 01 00 00 00 give "<01000000> Bytes (u32 0x1)".
    if (size == 4)
        fmt::format_to(std::back_inserter(text), " (u32 0x{:x})", read_value<uint32_t>(data));
    else if (size == 8)
        fmt::format_to(std::back_inserter(text), " (u64 0x{:x})", read_value<uint64_t>(data));
    return text;
}

// The name is what stands between the outermost braces: "{mask}" with 255 gives "mask = 0xff".
std::string dump_hex(std::string_view expression, uint64_t value)
{
    const std::string_view name = between(expression, expression.find('{'), expression.rfind('}'));
    return fmt::format("{} = {:#x}", name, value);
}

} // namespace Debug

} // namespace GenTL::Producer
