#pragma once
#include "util/Error.h"

#include <GenTL/GenTL_producer_ext.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The GenTL size protocol, written once per data type: report the type, always report the size
// needed, and write the value only into a buffer that is large enough.
namespace GenTL {

Error write_int32_value(size_t* piSize, void* pBuffer, int32_t value);
Error write_uint32_value(size_t* piSize, void* pBuffer, uint32_t value);
Error write_uint64_value(size_t* piSize, void* pBuffer, uint64_t value);
Error write_ptr_value(size_t* piSize, void* pBuffer, const void* value);
Error write_sizet_value(size_t* piSize, void* pBuffer, size_t value);
Error write_string_value(char* sBuffer, size_t* piSize, std::string_view text);

Error write_info_string(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, std::string_view value);
Error write_info_int32(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, int32_t value);
Error write_info_uint32(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint32_t value);
Error write_info_uint64(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, uint64_t value);
Error write_info_ptr(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* value);
Error write_info_sizet(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, size_t value);
Error write_info_bool8(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, bool value);
Error write_info_buffer(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const void* data, size_t length);
// The producer's own three-size answer (INFO_DATATYPE_HCY_SIZET3): three size_t values, like INFO_DATATYPE_SIZET.
Error write_info_sizet3(INFO_DATATYPE* piType, void* pBuffer, size_t* piSize, const size_t (&values)[3]);

} // namespace GenTL
