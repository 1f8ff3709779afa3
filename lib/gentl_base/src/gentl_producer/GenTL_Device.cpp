/*
 * Carries the C device calls over to the IDevice object behind the device handle. The exports
 * share one path: lookup_device resolves the handle, with_module receives that result together
 * with the call to make, and run_export wraps both with the trace text. The device itself checks
 * indexes, identifiers and output pointers, and its Error is what comes back. A consumer usually
 * reads a stream's identifier by index and passes it to DevOpenDataStream, whose handle then
 * serves the data-stream exports.
 */
#include "gentl_producer/EnumNames.h"
#include "gentl_producer/ExportFrame.h"
#include "gentl_producer/ForceLink.h"

// Empty on purpose: a reference to this symbol is enough to make the linker keep this object file,
// and the exports in it, when it sits in a static library.
void GenTL::Producer::force_link_device() {}

namespace GenTL {

using namespace Producer;

namespace {

// Gives a shared_ptr or an Error. Callers pass the result straight to with_module, so they need no
// branch of their own for a bad handle.
Expected<std::shared_ptr<IDevice>> lookup_device(DEV_HANDLE hDevice)
{
    return lookup_module<IDevice>(hDevice, "hDevice");
}

} // namespace

GC_API DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice)
{
    return run_export(
        {"GenTL::DevGetPort"},
        [&] {
            return TraceArg::join({TraceArg::address("hDevice", hDevice),
                                   TraceArg::pointee_address("phRemoteDevice", phRemoteDevice)});
        },
        [&] {
            return with_module(lookup_device(hDevice), [&](IDevice& device) { return device.GetPort(phRemoteDevice); });
        },
        [&] { return TraceArg::pointee_address("phRemoteDevice", phRemoteDevice); });
}

GC_API DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams)
{
    return run_export(
        {"GenTL::DevGetNumDataStreams"},
        [&] {
            return TraceArg::join({TraceArg::address("hDevice", hDevice),
                                   TraceArg::pointee("piNumDataStreams", piNumDataStreams)});
        },
        [&] {
            return with_module(lookup_device(hDevice),
                               [&](IDevice& device) { return device.GetNumDataStreams(piNumDataStreams); });
        },
        [&] { return TraceArg::pointee("piNumDataStreams", piNumDataStreams); });
}

// sDataStreamID is an output here, so the argument trace shows only its address: the buffer may
// hold no terminated text yet. The answer trace reads it as text, once the device has filled it.
GC_API DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID, size_t* piSize)
{
    return run_export(
        {"GenTL::DevGetDataStreamID"},
        [&] {
            return TraceArg::join({TraceArg::address("hDevice", hDevice), TraceArg::value("iIndex", iIndex),
                                   TraceArg::address("sDataStreamID", sDataStreamID),
                                   TraceArg::pointee("piSize", piSize)});
        },
        [&] {
            return with_module(lookup_device(hDevice), [&](IDevice& device) {
                return device.GetDataStreamID(iIndex, sDataStreamID, piSize);
            });
        },
        [&] {
            return TraceArg::join({TraceArg::text("sDataStreamID", sDataStreamID), TraceArg::pointee("piSize", piSize)});
        });
}

// Here the identifier is an input, so it is traced as text from the start, unlike in
// DevGetDataStreamID. Whether it is null or unknown is for the device to judge.
GC_API DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID, DS_HANDLE* phDataStream)
{
    return run_export(
        {"GenTL::DevOpenDataStream"},
        [&] {
            return TraceArg::join({TraceArg::address("hDevice", hDevice), TraceArg::text("sDataStreamID", sDataStreamID),
                                   TraceArg::pointee_address("phDataStream", phDataStream)});
        },
        [&] {
            return with_module(lookup_device(hDevice), [&](IDevice& device) {
                return device.OpenDataStream(sDataStreamID, phDataStream);
            });
        },
        [&] { return TraceArg::pointee_address("phDataStream", phDataStream); });
}

GC_API DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::DevGetInfo"},
        [&] {
            return TraceArg::join(
                {TraceArg::address("hDevice", hDevice),
                 TraceArg::info_query("iInfoCmd", iInfoCmd, device_info_cmd_name, piType, pBuffer, piSize)});
        },
        [&] {
            return with_module(lookup_device(hDevice),
                               [&](IDevice& device) { return device.GetInfo(iInfoCmd, piType, pBuffer, piSize); });
        },
        [&] { return TraceArg::info_answer(piType, pBuffer, piSize); });
}

GC_API DevGetParentIF(DEV_HANDLE hDevice, IF_HANDLE* phIface)
{
    return run_export(
        {"GenTL::DevGetParentIF"},
        [&] {
            return TraceArg::join({TraceArg::address("hDevice", hDevice), TraceArg::pointee_address("phIface", phIface)});
        },
        [&] {
            return with_module(lookup_device(hDevice), [&](IDevice& device) { return device.GetParentIF(phIface); });
        });
}

GC_API DevClose(DEV_HANDLE hDevice)
{
    return run_export({"GenTL::DevClose"}, [&] { return TraceArg::address("hDevice", hDevice); }, [&] {
        // The device does not close itself; its parent is told and does the work. The shared_ptr
        // from the lookup keeps the device valid for the call even if the parent gives up its own
        // reference.
        return with_module(lookup_device(hDevice),
                           [](IDevice& device) { return device.GetParent().OnDeviceClosed(device); });
    });
}

} // namespace GenTL
