#pragma once
#include <gentl_consumer/GenApiDevice.h>
#include <gentl_consumer/ProducerModule.h>

#include <memory>

#include <string>
#include <vector>

namespace qrv_feature_doc {

// One module's port, named as the document's section names it.
struct ModulePort {
    std::string module;
    GenTL::PORT_HANDLE port = nullptr;
};

// The registry the producer's modules come from: the one it starts with, one GigE Vision interface with one
// device (`DoResetEnumeration("GEV")`), or test mode's (`DoResetForTests()`).
enum class Registry { ordinary, gige_vision, test_mode };

// The producer opened as a consumer opens it: the system, its first interface, that interface's first device,
// the device's first data stream and its remote device, the registry set up before the system opens.
// Everything is closed again on destruction.
class ProducerModules {
public:
    ProducerModules(GenTL::Consumer::ProducerModule& gentl, Registry registry);
    ~ProducerModules();
    ProducerModules(const ProducerModules&) = delete;
    ProducerModules& operator=(const ProducerModules&) = delete;

    // System, Interface, Device, Data stream, Remote device: in this order.
    std::vector<ModulePort> ports() const;
    // The port of the module of that name; throws for a name that ports() does not give.
    ModulePort port(const std::string& module) const;
    // The module's document as Aravis' GenApi evaluates it over the module's port; throws when it cannot be read.
    std::unique_ptr<GenTL::Consumer::GenApiDevice> features(const ModulePort& module) const;

private:
    void check(GenTL::GC_ERROR status, const char* what) const;

    GenTL::Consumer::ProducerModule& gentl_;
    GenTL::TL_HANDLE system_ = nullptr;
    GenTL::IF_HANDLE interface_ = nullptr;
    GenTL::DEV_HANDLE device_ = nullptr;
    GenTL::DS_HANDLE stream_ = nullptr;
    GenTL::PORT_HANDLE remote_ = nullptr;
};

} // namespace qrv_feature_doc
