/*
 * Writes the answers of GenTL info queries into buffers owned by the caller. All writers follow
 * the same two-call pattern: with a null buffer they report only the type and the needed size, and
 * with a buffer they also store the value. Fixed-size values pass through write_typed and
 * write_bytes, texts through write_string_value, while booleans are written by their own rule.
 */
#include "gentl_producer/InfoWriters.h"

#include <cstring>

namespace GenTL {

namespace {

Error missing_size() { return Error(GC_ERR_INVALID_PARAMETER, "piSize == nullptr"); }
Error missing_type() { return Error(GC_ERR_INVALID_PARAMETER, "piType == nullptr"); }

// Fixed-size values: the needed size is reported even when the buffer is then refused.
Error write_bytes(size_t* piSize, void* pBuffer, const void* value, size_t size)
{
    if (piSize == nullptr)
        return missing_size();
    // The capacity has to be saved before *piSize is overwritten with the needed size.
    const size_t given = *piSize;
    *piSize = size;
    if (pBuffer == nullptr)
        return {};
    // For a uint64_t and a given size of 4 this fails, but *piSize already says 8, so the caller
    // can retry with that.
    if (given < size)
        return Error(GC_ERR_BUFFER_TOO_SMALL, "Buffer too small");
    // memcpy must not get a null source even for zero bytes, and an empty buffer value may have
    // one.
    if (size != 0)
        std::memcpy(pBuffer, value, size);
    return {};
}

// The type is stored before write_bytes looks at piSize, so it is set even when that call fails.
template <typename T>
Error write_typed(INFO_DATATYPE* piType, INFO_DATATYPE type, size_t* piSize, void* pBuffer, const T& value)
{
    if (piType == nullptr)
        return missing_type();
    *piType = type;
    return write_bytes(piSize, pBuffer, &value, sizeof(T));
}

} // namespace

Error write_int32_value(size_t* piSize, void* pBuffer, int32_t value) { return write_bytes(piSize, pBuffer, &value, sizeof value); }
Error write_uint32_value(size_t* piSize, void* pBuffer, uint32_t value) { return write_bytes(piSize, pBuffer, &value, sizeof value); }
Error write_uint64_value(size_t* piSize, void* pBuffer, uint64_t value) { return write_bytes(piSize, pBuffer, &value, sizeof value); }
// Copies the pointer itself, not what it points to: &value is the address of the parameter.
Error write_ptr_value(size_t* piSize, void* pBuffer, const void* value) { return write_bytes(piSize, pBuffer, &value, sizeof value); }
Error write_sizet_value(size_t* piSize, void* pBuffer, size_t value) { return write_bytes(piSize, pBuffer, &value, sizeof value); }

Error write_string_value(char* sBuffer, size_t* piSize, std::string_view text)
{
    if (piSize == nullptr)
        return missing_size();
    const size_t given = *piSize;
    // Counts the terminator: "abc" needs 4 bytes, an empty text 1.
    const size_t needed = text.size() + 1;
    *piSize = needed;
    if (sBuffer == nullptr)
        return {};
    if (given < needed)
        return Error(GC_ERR_BUFFER_TOO_SMALL);
    // Clears the whole given capacity, not just the needed part. This also supplies the
    // terminator, because string_view::copy writes none.
    std::memset(sBuffer, 0, given);
    text.copy(sBuffer, text.size());
    return {};
}

Error write_info_string(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, std::string_view value)
{
    if (piType == nullptr)
        return missing_type();
    *piType = INFO_DATATYPE_STRING;
    return write_string_value(static_cast<char*>(pBuffer), piSize, value);
}

Error write_info_int32(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, int32_t value)
{
    return write_typed(piType, INFO_DATATYPE_INT32, piSize, pBuffer, value);
}

Error write_info_uint32(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint32_t value)
{
    return write_typed(piType, INFO_DATATYPE_UINT32, piSize, pBuffer, value);
}

Error write_info_uint64(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint64_t value)
{
    return write_typed(piType, INFO_DATATYPE_UINT64, piSize, pBuffer, value);
}

Error write_info_ptr(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* value)
{
    return write_typed(piType, INFO_DATATYPE_PTR, piSize, pBuffer, value);
}

Error write_info_sizet(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, size_t value)
{
    return write_typed(piType, INFO_DATATYPE_SIZET, piSize, pBuffer, value);
}

// Taking the array by reference keeps it from decaying to a pointer, so sizeof in write_typed
// covers all three values, 24 bytes where size_t has 8.
Error write_info_sizet3(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const size_t (&values)[3])
{
    return write_typed(piType, INFO_DATATYPE_HCY_SIZET3, piSize, pBuffer, values);
}

Error write_info_bool8(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, bool value)
{
    // Both pointers are tested before anything is stored, so a refused call leaves the outputs as
    // they were.
    if (piType == nullptr)
        return missing_type();
    if (piSize == nullptr)
        return missing_size();
    *piType = INFO_DATATYPE_BOOL8;
    // A zero-sized buffer is accepted and left untouched.
    if (pBuffer != nullptr && *piSize != 0)
        *static_cast<uint8_t*>(pBuffer) = value ? 1 : 0;
    *piSize = 1;
    return {};
}

Error write_info_buffer(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* data, size_t length)
{
    if (piType == nullptr)
        return missing_type();
    // Tested here as well as in write_bytes, so that *piType stays untouched when piSize is null.
    if (piSize == nullptr)
        return missing_size();
    *piType = INFO_DATATYPE_BUFFER;
    return write_bytes(piSize, pBuffer, data, length);
}

} // namespace GenTL
