/*
 * Exports the port functions of the GenTL C API, which read and write registers and describe a
 * port and its URLs. Every function goes through run_export with port_rules, which switches off
 * the frame's initialisation check. The body may then refuse bad pointers first; after that
 * with_port checks initialisation, resolves the handle to an IPort and runs the call on it. A
 * caller with several mistakes thus sees the pointer error before the initialisation error, and
 * that before the handle error.
 */
#include "gentl_producer/ExportFrame.h"
#include "gentl_producer/ForceLink.h"
#include "gentl_producer/PortImpl.h"

// Needs no code: being referenced is what keeps this object file, and with it the port exports, in
// a statically linked program.
void GenTL::Producer::force_link_port() {}

namespace GenTL {

using namespace Producer;

namespace {

// Any handle whose object is a port: the four modules and the remote device port.
Expected<std::shared_ptr<IPort>> lookup_port(PORT_HANDLE hPort)
{
    // This replaces the check that port_rules turns off. Every export here reaches its port
    // through this function, so a new export that bypasses it would have to check for itself.
    if (Error state = check_initialized(); state.failed())
        return state;
    return lookup_module<IPort>(hPort, "hPort");
}

// Joins lookup and call so that the exports cannot get the order wrong: lookup_port is evaluated
// before with_module is entered.
template <typename Call>
Error with_port(PORT_HANDLE hPort, Call&& call)
{
    return with_module(lookup_port(hPort), std::forward<Call>(call));
}

// The pointer checks of the stacked exports, made before the handle check.
Error check_stack_arguments(const PORT_REGISTER_STACK_ENTRY* pEntries, const size_t* piNumEntries)
{
    // Must come first, because the next test reads *piNumEntries.
    if (piNumEntries == nullptr)
        return Error(GC_ERR_INVALID_PARAMETER, "piNumEntries == nullptr");
    // A null array is refused only when entries are announced: null with a count of 2 fails, null
    // with a count of 0 passes and goes on to the port.
    if (pEntries == nullptr && *piNumEntries > 0)
        return Error(GC_ERR_INVALID_PARAMETER, "pEntries == nullptr");
    // A default Error is the success value; the callers test it with failed() and continue.
    return {};
}

// Every port export makes its own checks, some of them before the initialisation check.
constexpr ExportRules port_rules{.check_initialized = false};

// Shared by the read and the write export. The array appears only by its address, so register
// contents of stacked accesses do not show up in the trace.
std::string stack_arguments(PORT_HANDLE hPort, const PORT_REGISTER_STACK_ENTRY* pEntries, const size_t* piNumEntries)
{
    return TraceArg::join({TraceArg::address("hPort", hPort), TraceArg::address("static_cast<void*>(pEntries)", pEntries),
                           TraceArg::pointee("piNumEntries", piNumEntries)});
}

} // namespace

GC_API GCGetNumPortURLs(PORT_HANDLE hPort, uint32_t* piNumURLs)
{
    return run_export(
        {"GenTL::GCGetNumPortURLs", port_rules},
        [&] { return TraceArg::join({TraceArg::address("hPort", hPort), TraceArg::pointee("piNumURLs", piNumURLs)}); },
        [&] {
            // Tested ahead of with_port, so a null pointer gives GC_ERR_INVALID_PARAMETER even
            // before initialisation or with a bad handle.
            if (piNumURLs == nullptr)
                return Error(GC_ERR_INVALID_PARAMETER, "piNumURLs == nullptr");
            return with_port(hPort, [&](IPort& port) { return port.GetNumURLs(piNumURLs); });
        },
        [&] { return TraceArg::pointee("piNumURLs", piNumURLs); });
}

GC_API GCGetPortInfo(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::GCGetPortInfo", port_rules},
        [&] {
            return TraceArg::join({TraceArg::address("hPort", hPort),
                                   TraceArg::info_query("iInfoCmd", iInfoCmd, port_info_cmd_name, piType, pBuffer, piSize)});
        },
        [&] {
            // No pointer is tested in this export, so the initialisation and handle checks come
            // first and GetPortInfo receives the pointers as the caller gave them.
            return with_port(hPort, [&](IPort& port) { return port.GetPortInfo(iInfoCmd, piType, pBuffer, piSize); });
        },
        [&] { return TraceArg::info_answer(piType, pBuffer, piSize); });
}

GC_API GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize)
{
    return run_export(
        {"GenTL::GCGetPortURL", port_rules},
        [&] {
            return TraceArg::join({TraceArg::address("hPort", hPort), TraceArg::address("static_cast<void*>(sURL)", sURL),
                                   TraceArg::pointee("piSize", piSize)});
        },
        [&] { return with_port(hPort, [&](IPort& port) { return port.GetURL(sURL, piSize); }); },
        [&] { return TraceArg::join({TraceArg::text("sURL", sURL), TraceArg::pointee("piSize", piSize)}); });
}

GC_API GCGetPortURLInfo(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                        void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::GCGetPortURLInfo", port_rules},
        [&] {
            return TraceArg::join({TraceArg::address("hPort", hPort), TraceArg::value("iURLIndex", iURLIndex),
                                   TraceArg::info_query("iInfoCmd", iInfoCmd, url_info_cmd_name, piType, pBuffer, piSize)});
        },
        [&] {
            // The index is forwarded as it came; its range is for the port to judge.
            return with_port(hPort, [&](IPort& port) {
                return port.GetURLInfo(iURLIndex, iInfoCmd, piType, pBuffer, piSize);
            });
        },
        [&] { return TraceArg::info_answer(piType, pBuffer, piSize); });
}

GC_API GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::GCReadPort", port_rules},
        [&] {
            // The buffer is an output here, so only its address is shown before the read; the
            // bytes follow in the last lambda.
            return TraceArg::join({TraceArg::address("hPort", hPort), QRV_DUMP_HEX(iAddress),
                                   TraceArg::address("pBuffer", pBuffer), TraceArg::pointee("piSize", piSize)});
        },
        [&] {
            // Runs before with_port to keep argument errors ahead of initialisation and handle
            // errors.
            if (Error refused = check_access_arguments(pBuffer, piSize); refused.failed())
                return refused;
            return with_port(hPort, [&](IPort& port) { return port.Read(iAddress, pBuffer, piSize); });
        },
        [&] { return TraceArg::join({QRV_DUMP_BUFFER(pBuffer, *piSize), TraceArg::pointee("piSize", piSize)}); });
}

GC_API GCReadPortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    return run_export(
        {"GenTL::GCReadPortStacked", port_rules}, [&] { return stack_arguments(hPort, pEntries, piNumEntries); },
        [&] {
            if (Error refused = check_stack_arguments(pEntries, piNumEntries); refused.failed())
                return refused;
            // The count travels by pointer, so the port can both read it and write it back.
            return with_port(hPort, [&](IPort& port) { return port.ReadStacked(pEntries, piNumEntries); });
        });
}

GC_API GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
    return run_export(
        {"GenTL::GCWritePort", port_rules},
        [&] {
            // The trace text is built apart from the argument check in the body, so a null piSize
            // has to be handled here too. It counts as 0 bytes to dump; with *piSize at 4, four
            // bytes are dumped.
            const size_t shown = piSize == nullptr ? 0 : *piSize;
            return TraceArg::join({TraceArg::address("hPort", hPort), QRV_DUMP_HEX(iAddress),
                                   QRV_DUMP_BUFFER(pBuffer, shown), TraceArg::pointee("piSize", piSize)});
        },
        [&] {
            if (Error refused = check_access_arguments(pBuffer, piSize); refused.failed())
                return refused;
            // piSize is passed as a pointer, yet there is no output lambda: a size changed by the
            // port is not traced.
            return with_port(hPort, [&](IPort& port) { return port.Write(iAddress, pBuffer, piSize); });
        });
}

GC_API GCWritePortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    return run_export(
        {"GenTL::GCWritePortStacked", port_rules}, [&] { return stack_arguments(hPort, pEntries, piNumEntries); },
        [&] {
            // The same test as for reading, so both stacked exports refuse the same arguments in
            // the same order.
            if (Error refused = check_stack_arguments(pEntries, piNumEntries); refused.failed())
                return refused;
            return with_port(hPort, [&](IPort& port) { return port.WriteStacked(pEntries, piNumEntries); });
        });
}

} // namespace GenTL
