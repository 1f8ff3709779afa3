/*
 * Answers device info queries from a stored record, without contacting the device. A table pairs
 * each command with a small function that picks a field and passes it to the matching writer. The
 * lookup bundles the caller's three output arguments into one object, so each table row needs only
 * the record and that object. DeviceImpl falls back on this for commands it does not answer
 * itself.
 */
#include "gentl_producer/DeviceInfo.h"

#include "gentl_producer/InfoWriters.h"

namespace GenTL::Producer {

namespace {

// Holds the caller's pointers without owning or checking them; it lives only for the duration of
// one query.
struct InfoOut {
    INFO_DATATYPE* piType;
    void* pBuffer;
    size_t* piSize;

    Error text(std::string_view value) const { return write_info_string(piType, pBuffer, piSize, value); }
    // Absence and emptiness differ here: a record without the value gives GC_ERR_NOT_IMPLEMENTED,
    // while a present but empty text is written as an empty string.
    Error optional_text(const std::optional<std::string>& value) const
    {
        return value ? text(*value) : Error(GC_ERR_NOT_IMPLEMENTED);
    }
    // For fields where an empty string means that the device has none; the answer is then
    // GC_ERR_NOT_AVAILABLE with the given message.
    Error required_text(std::string_view value, std::string_view missing) const
    {
        return value.empty() ? Error(GC_ERR_NOT_AVAILABLE, missing) : text(value);
    }
};

struct Row {
    DEVICE_INFO_CMD command;
    // A plain function pointer, so the lambdas in the table must not capture anything; whatever
    // they need has to arrive through the two parameters.
    Error (*answer)(const DeviceInfo&, const InfoOut&);
};

constexpr Row rows[] = {
    {DEVICE_INFO_ID, [](const DeviceInfo& d, const InfoOut& out) { return out.text(d.id); }},
    {DEVICE_INFO_VENDOR, [](const DeviceInfo& d, const InfoOut& out) { return out.text(d.vendor); }},
    {DEVICE_INFO_MODEL, [](const DeviceInfo& d, const InfoOut& out) { return out.text(d.model); }},
    {DEVICE_INFO_TLTYPE, [](const DeviceInfo& d, const InfoOut& out) { return out.text(d.tl_type); }},
    {DEVICE_INFO_DISPLAYNAME, [](const DeviceInfo& d, const InfoOut& out) { return out.text(d.display_name); }},
    {DEVICE_INFO_ACCESS_STATUS,
     [](const DeviceInfo& d, const InfoOut& out) {
         return write_info_int32(out.piType, out.pBuffer, out.piSize, static_cast<int32_t>(d.access_status));
     }},
    {DEVICE_INFO_USER_DEFINED_NAME,
     [](const DeviceInfo& d, const InfoOut& out) { return out.optional_text(d.user_defined_name); }},
    {DEVICE_INFO_SERIAL_NUMBER,
     [](const DeviceInfo& d, const InfoOut& out) {
         return out.required_text(d.serial_number, "Device without serial number");
     }},
    {DEVICE_INFO_VERSION,
     [](const DeviceInfo& d, const InfoOut& out) { return out.required_text(d.version, "Device without version"); }},
    {DEVICE_INFO_TIMESTAMP_FREQUENCY,
     [](const DeviceInfo&, const InfoOut& out) {
         // The record is ignored, as the frequency is the same constant for every device.
         return write_info_uint64(out.piType, out.pBuffer, out.piSize, device_timestamp_frequency);
     }},
};

} // namespace

Error get_device_info(const DeviceInfo& info, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                      size_t* piSize)
{
    // A linear search in which the first matching row wins, so a second row for the same command
    // would never be reached.
    for (const Row& row : rows) {
        if (row.command == iInfoCmd)
            return row.answer(info, InfoOut{piType, pBuffer, piSize});
    }
    return Error(GC_ERR_NOT_IMPLEMENTED);
}

} // namespace GenTL::Producer
