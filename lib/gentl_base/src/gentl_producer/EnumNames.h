/*
 * Declares one lookup per GenTL enumeration, turning a raw number into its name. All of them share
 * a single signature, so a tracer can hold any of them as an EnumNameFunction and choose one by
 * argument type.
 */
#pragma once
#include <cstdint>
#include <string_view>

// Enumerator names of the GenTL enumerations, as the standard spells them, for call traces.
// Each function gives an empty view for a value without a name.
namespace GenTL::Producer {

using EnumNameFunction = std::string_view (*)(int32_t value) noexcept;

// The parameter is a plain integer instead of the enumeration, so a value passed by a caller can
// be looked up even when the enumeration does not define it.
std::string_view acq_queue_type_name(int32_t value) noexcept;
std::string_view acq_start_flags_name(int32_t value) noexcept;
std::string_view acq_stop_flags_name(int32_t value) noexcept;
std::string_view buffer_info_cmd_name(int32_t value) noexcept;
std::string_view buffer_part_info_cmd_name(int32_t value) noexcept;
std::string_view device_access_flags_name(int32_t value) noexcept;
// Not interchangeable with the access flags above, since the same number has another meaning: 3 is
// control access as a flag but no access as a status.
std::string_view device_access_status_name(int32_t value) noexcept;
std::string_view device_info_cmd_name(int32_t value) noexcept;
std::string_view event_data_info_cmd_name(int32_t value) noexcept;
std::string_view event_info_cmd_name(int32_t value) noexcept;
std::string_view event_type_name(int32_t value) noexcept;
std::string_view flow_info_cmd_name(int32_t value) noexcept;
// Error codes are negative in GenTL, which the signed parameter preserves.
std::string_view gc_error_name(int32_t value) noexcept;
std::string_view info_datatype_name(int32_t value) noexcept;
std::string_view interface_info_cmd_name(int32_t value) noexcept;
std::string_view port_info_cmd_name(int32_t value) noexcept;
std::string_view segment_info_cmd_name(int32_t value) noexcept;
std::string_view stream_info_cmd_name(int32_t value) noexcept;
std::string_view tl_info_cmd_name(int32_t value) noexcept;
std::string_view url_info_cmd_name(int32_t value) noexcept;

} // namespace GenTL::Producer
