#pragma once
#include "BuiltProducer.h"

#include <cstdint>
#include <string>
#include <vector>

// The shipped producer module driven as a consumer drives it, with the queries these tests repeat.
namespace VirtualCameraTest {

using GenTL::Consumer::ProducerModule;
using GenTL::Testing::BuiltProducer;

// A text answer through the size protocol; "<failed: code>" when a call fails.
template <typename Query>
std::string text_answer(Query&& query)
{
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    if (const GenTL::GC_ERROR code = query(&type, nullptr, &size); code != GenTL::GC_ERR_SUCCESS)
        return "<failed: " + std::to_string(code) + ">";
    std::string text(size, '\0');
    if (const GenTL::GC_ERROR code = query(&type, text.data(), &size); code != GenTL::GC_ERR_SUCCESS)
        return "<failed: " + std::to_string(code) + ">";
    text.resize(size == 0 ? 0 : size - 1);
    return text;
}

struct InterfaceView {
    std::string id;
    std::string display_name;
    std::string tl_type;
};

struct DeviceView {
    std::string id;
    std::string model;
    std::string vendor;
    std::string tl_type;
    std::string display_name;
    std::string serial_number;
};

class VirtualProducer {
public:
    BuiltProducer gentl;

    // The interfaces after TLUpdateInterfaceList.
    std::vector<InterfaceView> interfaces(GenTL::TL_HANDLE hTL);
    // The devices after IFUpdateDeviceList.
    std::vector<DeviceView> devices(GenTL::IF_HANDLE hIface);
    GenTL::IF_HANDLE open_interface(GenTL::TL_HANDLE hTL, const std::string& id);
    GenTL::EVENT_HANDLE register_module_event(void* hModule);
    // Event IDs of the queued GenApi feature event records, oldest first.
    std::vector<uint64_t> drain_event_ids(GenTL::EVENT_HANDLE hEvent);
};

} // namespace VirtualCameraTest
