/*
 * Supplies the non-template parts of the export frame: the initialisation check, the hTL lookup,
 * the trace text for info queries and the conversion of an escaped exception into an Error.
 */
#include "gentl_producer/ExportFrame.h"

namespace GenTL::Producer {

Error check_initialized()
{
    return is_initialized() ? Error() : Error(GC_ERR_NOT_INITIALIZED);
}

Expected<std::shared_ptr<ISystem>> lookup_system(TL_HANDLE hTL)
{
    auto system = lookup_module<ISystem>(hTL, "hTL");
    // A null handle keeps the "hTL == nullptr" text from lookup_module; for any other handle
    // "Unknown hTL" is replaced.
    if (!system && hTL != nullptr)
        return Error(GC_ERR_INVALID_HANDLE, "hTL is invalid");
    return system;
}

namespace TraceArg {

std::string info_query(std::string_view command, int32_t iInfoCmd, EnumNameFunction names,
                       const INFO_DATATYPE* piType, const void* pBuffer, const size_t* piSize)
{
    return join({enumerated(command, iInfoCmd, names), pointee_enumerated("piType", piType, info_datatype_name),
                 address("pBuffer", pBuffer), pointee("piSize", piSize)});
}

std::string info_answer(const INFO_DATATYPE* piType, const void* pBuffer, const size_t* piSize)
{
    return join({pointee_enumerated("piType", piType, info_datatype_name), QRV_DUMP_VOID_PTR(pBuffer, piType),
                 pointee("piSize", piSize)});
}

} // namespace TraceArg

namespace detail {

Error current_exception_error() noexcept
{
    try {
        // Rethrows the exception being handled to sort it by type; call this only from a catch
        // block, since without a current exception the throw ends the program.
        throw;
    } catch (const std::exception& e) {
        return Error(GC_ERR_ERROR, std::string_view(e.what()));
    } catch (...) {
        return Error(GC_ERR_ERROR, "Unknown exception");
    }
}

} // namespace detail

} // namespace GenTL::Producer
