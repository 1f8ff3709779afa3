/*
 * Runs the stored action on a write, whatever the offset, size or data, and refuses reads.
 */
#include "util/RegCommand.h"

namespace GenTL::Producer::Util {

Error RegCommand::read(uint64_t, std::byte*, size_t&) const
{
    return Error(GC_ERR_ACCESS_DENIED);
}

Error RegCommand::write(uint64_t, const std::byte*, size_t&) const
{
    if (!execute)
        return Error(GC_ERR_ACCESS_DENIED);
    return execute();
}

} // namespace GenTL::Producer::Util
