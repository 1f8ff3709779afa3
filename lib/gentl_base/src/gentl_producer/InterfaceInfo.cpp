/*
 * Answers an interface info command by finding its row in a table of commands and string fields,
 * then writing that field of the record as text.
 */
#include "gentl_producer/InterfaceInfo.h"

#include "gentl_producer/InfoWriters.h"

namespace GenTL::Producer {

Error get_interface_info(const InterfaceInfo& info, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                         void* pBuffer, size_t* piSize)
{
    struct Row {
        INTERFACE_INFO_CMD command;
        std::string InterfaceInfo::*field;
    };
    static constexpr Row rows[] = {
        {INTERFACE_INFO_ID, &InterfaceInfo::id},
        {INTERFACE_INFO_DISPLAYNAME, &InterfaceInfo::display_name},
        {INTERFACE_INFO_TLTYPE, &InterfaceInfo::tl_type},
    };
    for (const Row& row : rows) {
        if (row.command == iInfoCmd)
            return write_info_string(piType, pBuffer, piSize, info.*row.field);
    }
    // Reached by a command without a row; the output arguments stay untouched.
    return Error(GC_ERR_NOT_IMPLEMENTED);
}

} // namespace GenTL::Producer
