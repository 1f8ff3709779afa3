/*
 * Opens a GenTL producer from the library down to the remote device's port and hands out those
 * handles as named ports. Each step of the constructor needs the handle from the step before, and
 * every status passes through one check that turns a failure into an exception. The feature
 * documents are then read through the ports, which stay valid only while the object lives.
 */
#include "ProducerModules.h"

#include <GenTL/GenTL_producer_ext.h>

#include <stdexcept>

using namespace GenTL;

namespace qrv_feature_doc {
namespace {

// The first ID of a list through the size protocol.
template <typename Query>
std::string first_id(Query&& query, const char* what)
{
    std::string id = Consumer::id_text(query);
    // Stops here rather than opening a module with an empty ID.
    if (id.empty())
        throw std::runtime_error(std::string(what) + ": no ID");
    return id;
}

} // namespace

ProducerModules::ProducerModules(Consumer::ProducerModule& gentl, Registry registry) : gentl_(gentl)
{
    // Must come before TLOpen, so that the system opened below finds the registry already set up.
    switch (registry) {
    case Registry::ordinary: break;
    case Registry::gige_vision:
        gentl_.DoResetEnumeration("GEV");
        gentl_.DoAddDevices(1, nullptr);
        break;
    case Registry::test_mode: gentl_.DoResetForTests(); break;
    }
    // Outside the try: when this fails there is no initialised library to close.
    check(gentl_.GCInitLib(), "GCInitLib");
    try {
        check(gentl_.TLOpen(&system_), "TLOpen");
        // GenTL answers ID queries from the list as last updated, so index 0 below needs this call
        // first.
        check(gentl_.TLUpdateInterfaceList(system_, nullptr, 0), "TLUpdateInterfaceList");
        const std::string interface_id = first_id(
            [&](char* text, size_t* size) { return gentl_.TLGetInterfaceID(system_, 0, text, size); }, "interface");
        check(gentl_.TLOpenInterface(system_, interface_id.c_str(), &interface_), "TLOpenInterface");
        check(gentl_.IFUpdateDeviceList(interface_, nullptr, 0), "IFUpdateDeviceList");
        const std::string device_id = first_id(
            [&](char* text, size_t* size) { return gentl_.IFGetDeviceID(interface_, 0, text, size); }, "device");
        check(gentl_.IFOpenDevice(interface_, device_id.c_str(), DEVICE_ACCESS_CONTROL, &device_), "IFOpenDevice");
        const std::string stream_id = first_id(
            [&](char* text, size_t* size) { return gentl_.DevGetDataStreamID(device_, 0, text, size); }, "stream");
        check(gentl_.DevOpenDataStream(device_, stream_id.c_str(), &stream_), "DevOpenDataStream");
        check(gentl_.DevGetPort(device_, &remote_), "DevGetPort");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the library is closed here.
        // The error text is already in the exception by then.
        gentl_.GCCloseLib();
        throw;
    }
}

// Closing the library closes every module it opened.
ProducerModules::~ProducerModules()
{
    gentl_.GCCloseLib();
}

std::vector<ModulePort> ProducerModules::ports() const
{
    return {{"System", system_}, {"Interface", interface_}, {"Device", device_}, {"Data stream", stream_},
            {"Remote device", remote_}};
}

ModulePort ProducerModules::port(const std::string& module) const
{
    for (const ModulePort& port : ports())
        if (port.module == module)
            return port;
    throw std::runtime_error("no module " + module);
}

std::unique_ptr<Consumer::GenApiDevice> ProducerModules::features(const ModulePort& module) const
{
    std::string error;
    // The evaluator calls the producer's port functions on this handle, so the result must not be
    // used after this object is gone.
    auto device = Consumer::GenApiDevice::open(
        {gentl_.GCGetNumPortURLs, gentl_.GCGetPortURL, gentl_.GCReadPort, gentl_.GCWritePort}, module.port, error);
    if (!device)
        throw std::runtime_error("the " + module.module + "'s document: " + error);
    return device;
}

void ProducerModules::check(GC_ERROR status, const char* what) const
{
    if (status != GC_ERR_SUCCESS)
        throw std::runtime_error(std::string(what) + " failed (" + std::to_string(status) +
                                 "): " + gentl_.last_error().text);
}

} // namespace qrv_feature_doc
