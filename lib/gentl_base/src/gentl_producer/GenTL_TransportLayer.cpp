/*
 * Exports the functions of the GenTL C API that open, close and query the transport layer, the
 * root of the module tree. TLOpen produces the system handle through tl_open, and TLClose gives
 * the module back through tl_close. The functions in between resolve that handle with
 * lookup_system and forward to one ISystem method, inside the same run_export frame that traces
 * arguments and results. No export here overrides the frame's rules.
 */
#include "gentl_producer/ExportFrame.h"
#include "gentl_producer/ForceLink.h"

// Exists only as a symbol to refer to, so that a static link keeps this object file and its
// exports.
void GenTL::Producer::force_link_transport_layer() {}

namespace GenTL {

using namespace Producer;

GC_API TLOpen(TL_HANDLE* phTL)
{
    return run_export(
        {"GenTL::TLOpen"}, [&] { return TraceArg::pointee_address("phTL", phTL); },
        [&]() -> Error {
            // There is no module yet that could test the pointer, so the export does it before
            // tl_open is given a place to store the handle.
            if (phTL == nullptr)
                return Error(GC_ERR_INVALID_PARAMETER, "phTL == nullptr");
            return tl_open(phTL);
        },
        [&] { return TraceArg::pointee_address("phTL", phTL); });
}

GC_API TLClose(TL_HANDLE hTL)
{
    return run_export({"GenTL::TLClose"}, [&] { return TraceArg::address("hTL", hTL); }, [&] {
        // Closing goes through a free function that takes the system, the counterpart of tl_open,
        // and not through a method of ISystem.
        return with_module(lookup_system(hTL), [](ISystem& system) { return tl_close(system); });
    });
}

GC_API TLGetInfo(TL_HANDLE hTL, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::TLGetInfo"},
        [&] {
            return TraceArg::join({TraceArg::address("hTL", hTL),
                                   TraceArg::info_query("iInfoCmd", iInfoCmd, tl_info_cmd_name, piType, pBuffer, piSize)});
        },
        [&] {
            // Null pointers are not filtered here; GetInfo gets all three as the caller passed
            // them.
            return with_module(lookup_system(hTL),
                               [&](ISystem& system) { return system.GetInfo(iInfoCmd, piType, pBuffer, piSize); });
        },
        [&] { return TraceArg::info_answer(piType, pBuffer, piSize); });
}

GC_API TLGetNumInterfaces(TL_HANDLE hTL, uint32_t* piNumIfaces)
{
    return run_export(
        {"GenTL::TLGetNumInterfaces"},
        [&] { return TraceArg::join({TraceArg::address("hTL", hTL), TraceArg::pointee("piNumIfaces", piNumIfaces)}); },
        [&] {
            return with_module(lookup_system(hTL),
                               [&](ISystem& system) { return system.GetNumInterfaces(piNumIfaces); });
        },
        [&] { return TraceArg::pointee("piNumIfaces", piNumIfaces); });
}

GC_API TLGetInterfaceID(TL_HANDLE hTL, uint32_t iIndex, char* sID, size_t* piSize)
{
    return run_export(
        {"GenTL::TLGetInterfaceID"},
        [&] {
            // sID is shown by address because it holds no result yet; its text is traced after the
            // call.
            return TraceArg::join({TraceArg::address("hTL", hTL), TraceArg::value("iIndex", iIndex),
                                   TraceArg::address("static_cast<void*>(sID)", sID),
                                   TraceArg::pointee("piSize", piSize)});
        },
        [&] {
            return with_module(lookup_system(hTL),
                               [&](ISystem& system) { return system.GetInterfaceID(iIndex, sID, piSize); });
        },
        [&] { return TraceArg::join({TraceArg::text("sID", sID), TraceArg::pointee("piSize", piSize)}); });
}

// Asks the system about an interface by its ID, so the consumer needs no IF_HANDLE and can query
// before opening.
GC_API TLGetInterfaceInfo(TL_HANDLE hTL, const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd,
                                 INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::TLGetInterfaceInfo"},
        [&] {
            return TraceArg::join(
                {TraceArg::address("hTL", hTL), TraceArg::text("sIfaceID", sIfaceID),
                 TraceArg::info_query("iInfoCmd", iInfoCmd, interface_info_cmd_name, piType, pBuffer, piSize)});
        },
        [&] {
            return with_module(lookup_system(hTL),
                               [&](ISystem& system) { return system.GetInterfaceInfo(sIfaceID, iInfoCmd, piType, pBuffer, piSize); });
        },
        [&] { return TraceArg::info_answer(piType, pBuffer, piSize); });
}

GC_API TLOpenInterface(TL_HANDLE hTL, const char* sIfaceID, IF_HANDLE* phIface)
{
    return run_export(
        {"GenTL::TLOpenInterface"},
        [&] {
            // Before the call only the address of phIface itself is shown, not the handle stored
            // there; the last lambda shows that handle afterwards.
            return TraceArg::join({TraceArg::address("hTL", hTL), TraceArg::text("sIfaceID", sIfaceID),
                                   TraceArg::address("phIface", phIface)});
        },
        [&] {
            return with_module(lookup_system(hTL),
                               [&](ISystem& system) { return system.OpenInterface(sIfaceID, phIface); });
        },
        [&] { return TraceArg::pointee_address("phIface", phIface); });
}

GC_API TLUpdateInterfaceList(TL_HANDLE hTL, bool8_t* pbChanged, uint64_t iTimeout)
{
    // Ends without an output lambda: the new value of pbChanged is not traced, only the one from
    // before the call.
    return run_export(
        {"GenTL::TLUpdateInterfaceList"},
        [&] {
            return TraceArg::join({TraceArg::address("hTL", hTL), TraceArg::pointee("pbChanged", pbChanged),
                                   TraceArg::value("iTimeout", iTimeout)});
        },
        [&] {
            return with_module(lookup_system(hTL),
                               [&](ISystem& system) { return system.UpdateInterfaceList(pbChanged, iTimeout); });
        });
}

} // namespace GenTL
