/*
 * Supplies the producer's system factory with a system that lists made-up GigE Vision interfaces
 * and opens none of them. The systems the factory creates share one static transport layer record,
 * while each enumeration builds its interface list afresh. The global alternate_interface_list
 * decides whether a third interface comes and goes between enumerations.
 */
#include "GevFixtureSystem.h"

#include "gentl_producer/GenTL_Core.h"
#include "gentl_producer/Logging.h"
#include "gentl_producer/SystemImpl.h"

namespace ModuleFeaturesTest {
namespace {

using namespace GenTL;
using namespace GenTL::Producer;

const TransportLayerInfo& gev_tl_info()
{
    static const TransportLayerInfo info{"GevFixture", "FixtureVendor", "FixtureModel", "1.0", "GEV", "GEV fixture"};
    return info;
}

InterfaceInfo gev_interface(const std::string& id, uint64_t mac, uint32_t ip)
{
    InterfaceInfo info{id, id + " display", "GEV", {}};
    info.gev.mac_address = mac;
    info.gev.default_ip_address = ip;
    info.gev.default_subnet_mask = 0xFFFFFF00;
    info.gev.default_gateway = (ip & 0xFFFFFF00) | 1;
    return info;
}

class GevSystem final : public SystemImpl {
public:
    GevSystem() : SystemImpl(gev_tl_info()) {}

protected:
    Expected<std::vector<InterfaceInfo>> enumerate_interfaces(uint64_t) override
    {
        std::vector<InterfaceInfo> list{gev_interface("gev0", 0x0030531A0001, 0xC0A80105),
                                        gev_interface("gev1", 0x0030531A0002, 0x0A000005)};
        // The && skips the increment while the flag is off, so the count starts with the first
        // enumeration made under the flag: counts 0 and 2 list gev2, 1 and 3 do not.
        if (alternate_interface_list && (enumerations_++ % 2) == 0)
            list.push_back(gev_interface("gev2", 0x0030531A0003, 0xAC100005));
        return list;
    }
    Expected<std::shared_ptr<IInterface>> create_interface(const InterfaceInfo&) override
    {
        return Error(GC_ERR_NOT_IMPLEMENTED);
    }

private:
    std::atomic<int> enumerations_{0};
};

class GevSystemFactory final : public ISystemFactory {
public:
    const TransportLayerInfo& transport_layer_info() override { return gev_tl_info(); }
    Expected<std::shared_ptr<ISystem>> create_system(std::unique_ptr<SystemSetup>) override
    {
        return std::shared_ptr<ISystem>(std::make_shared<GevSystem>());
    }
    void reserved_hook() override {}
};

} // namespace
} // namespace ModuleFeaturesTest

std::unique_ptr<GenTL::Producer::ISystemFactory> GenTL::Producer::create_system_factory()
{
    init_logging("VirtualCamera");
    return std::make_unique<ModuleFeaturesTest::GevSystemFactory>();
}
