/*
 * Exports the interface-level functions of the GenTL C API as thin wrappers around an IInterface
 * module. Each function hands run_export its name, a lambda that renders the arguments as trace
 * text, a lambda that does the work and, where outputs are worth showing, a last lambda that
 * renders them. The work turns the handle into a module through lookup_interface and forwards the
 * caller's pointers to one method by way of with_module. IFClose instead takes two steps in a
 * fixed order, and IFOpenDevice runs its own sequence of checks.
 */
#include "gentl_producer/EnumNames.h"
#include "gentl_producer/ExportFrame.h"
#include "gentl_producer/ForceLink.h"

// An empty body is enough: a reference to this symbol makes a linker take this object file,
// exports included, out of a static library.
void GenTL::Producer::force_link_interface() {}

namespace GenTL {

using namespace Producer;

namespace {

// Gives either the module or the error that the export returns. The text is the parameter's name
// as the API spells it.
Expected<std::shared_ptr<IInterface>> lookup_interface(IF_HANDLE hIface)
{
    return lookup_module<IInterface>(hIface, "hIface");
}

// The open flags that can never open a device, refused before initialisation and handle checks.
struct RefusedOpenFlags {
    DEVICE_ACCESS_FLAGS flags;
    // A view is enough here because the messages are string literals, which live as long as the
    // program.
    std::string_view message;
};
constexpr RefusedOpenFlags refused_open_flags[] = {
    {DEVICE_ACCESS_UNKNOWN, "iOpenFlags == GenTL::DEVICE_ACCESS_UNKNOWN"},
    {DEVICE_ACCESS_NONE, "iOpenFlags == GenTL::DEVICE_ACCESS_NONE"},
};

} // namespace

GC_API IFClose(IF_HANDLE hIface)
{
    // The order matters: the devices are closed while the interface is still known to its parent,
    // and only then is the parent told. The parent's answer is the result of the export.
    return run_export({"GenTL::IFClose"}, [&] { return TraceArg::address("hIface", hIface); }, [&] {
        return with_module(lookup_interface(hIface), [](IInterface& iface) {
            iface.CloseAllDevices();
            return iface.GetParent().OnInterfaceClosed(iface);
        });
    });
}

GC_API IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID, size_t* piSize)
{
    return run_export(
        {"GenTL::IFGetDeviceID"},
        [&] {
            // The ID buffer is traced by address here because it is still to be filled; the last
            // lambda shows it as text once the call is over.
            return TraceArg::join({TraceArg::address("hIface", hIface), TraceArg::value("iIndex", iIndex),
                                   TraceArg::address("static_cast<void*>(sIDeviceID)", sIDeviceID),
                                   TraceArg::pointee("piSize", piSize)});
        },
        [&] {
            return with_module(lookup_interface(hIface),
                               [&](IInterface& iface) { return iface.GetDeviceID(iIndex, sIDeviceID, piSize); });
        },
        [&] { return TraceArg::join({TraceArg::text("sIDeviceID", sIDeviceID), TraceArg::pointee("piSize", piSize)}); });
}

GC_API IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                       void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::IFGetDeviceInfo"},
        [&] {
            // Unlike the buffer of IFGetDeviceID, sDeviceID is an input, so its text can be shown
            // before the call.
            return TraceArg::join(
                {TraceArg::address("hIface", hIface), TraceArg::text("sDeviceID", sDeviceID),
                 TraceArg::info_query("iInfoCmd", iInfoCmd, device_info_cmd_name, piType, pBuffer, piSize)});
        },
        [&] {
            return with_module(lookup_interface(hIface), [&](IInterface& iface) {
                return iface.GetDeviceInfo(sDeviceID, iInfoCmd, piType, pBuffer, piSize);
            });
        },
        [&] { return TraceArg::info_answer(piType, pBuffer, piSize); });
}

GC_API IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::IFGetInfo"},
        [&] {
            return TraceArg::join(
                {TraceArg::address("hIface", hIface),
                 TraceArg::info_query("iInfoCmd", iInfoCmd, interface_info_cmd_name, piType, pBuffer, piSize)});
        },
        [&] {
            return with_module(lookup_interface(hIface),
                               [&](IInterface& iface) { return iface.GetInfo(iInfoCmd, piType, pBuffer, piSize); });
        },
        [&] { return TraceArg::info_answer(piType, pBuffer, piSize); });
}

GC_API IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices)
{
    return run_export(
        {"GenTL::IFGetNumDevices"},
        [&] {
            return TraceArg::join({TraceArg::address("hIface", hIface), TraceArg::pointee("piNumDevices", piNumDevices)});
        },
        [&] {
            return with_module(lookup_interface(hIface),
                               [&](IInterface& iface) { return iface.GetNumDevices(piNumDevices); });
        },
        [&] { return TraceArg::pointee("piNumDevices", piNumDevices); });
}

GC_API IFGetParentTL(IF_HANDLE hIface, TL_HANDLE* phSystem)
{
    return run_export(
        {"GenTL::IFGetParentTL"},
        [&] {
            // The value behind phSystem is itself a handle, so the trace prints it as an address,
            // both before and after the call.
            return TraceArg::join({TraceArg::address("hIface", hIface), TraceArg::pointee_address("phSystem", phSystem)});
        },
        [&] {
            return with_module(lookup_interface(hIface), [&](IInterface& iface) { return iface.GetParentTL(phSystem); });
        },
        [&] { return TraceArg::pointee_address("phSystem", phSystem); });
}

GC_API IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID, DEVICE_ACCESS_FLAGS iOpenFlags, DEV_HANDLE* phDevice)
{
    // Turns off the frame's own initialisation check, because the flags have to be refused first;
    // the body makes that check itself further down.
    return run_export(
        {"GenTL::IFOpenDevice", {.check_initialized = false}},
        [&] {
            return TraceArg::join({TraceArg::address("hIface", hIface), TraceArg::text("sDeviceID", sDeviceID),
                                   TraceArg::enumerated("iOpenFlags", iOpenFlags, device_access_flags_name),
                                   TraceArg::pointee_address("phDevice", phDevice)});
        },
        [&]() -> Error {
            // DEVICE_ACCESS_NONE together with a bad handle, or before initialisation, therefore
            // gives GC_ERR_INVALID_PARAMETER and not a handle or initialisation error. Flags that
            // are not in the table pass on to IInterface::OpenDevice.
            for (const RefusedOpenFlags& refused : refused_open_flags) {
                if (iOpenFlags == refused.flags)
                    return Error(GC_ERR_INVALID_PARAMETER, refused.message);
            }
            // Has to stay ahead of the handle lookup, since check_initialized is false in the
            // rules above and the frame does not do this.
            if (Error state = check_initialized(); state.failed())
                return state;
            return with_module(lookup_interface(hIface), [&](IInterface& iface) {
                return iface.OpenDevice(sDeviceID, iOpenFlags, phDevice);
            });
        },
        [&] { return TraceArg::pointee_address("phDevice", phDevice); });
}

GC_API IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout)
{
    // There is no output lambda, so the trace shows pbChanged only as it was before the call.
    return run_export(
        {"GenTL::IFUpdateDeviceList"},
        [&] {
            return TraceArg::join({TraceArg::address("hIface", hIface), TraceArg::pointee("pbChanged", pbChanged),
                                   TraceArg::value("iTimeout", iTimeout)});
        },
        [&] {
            return with_module(lookup_interface(hIface),
                               [&](IInterface& iface) { return iface.UpdateDeviceList(pbChanged, iTimeout); });
        });
}

} // namespace GenTL
