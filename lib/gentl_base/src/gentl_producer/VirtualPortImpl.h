#pragma once
#include "gentl_producer/PortImpl.h"
#include "util/GenApiInterfaceBuilder.h"
#include "util/RegisterMap.h"

#include <string_view>

namespace GenTL::Producer {

// The port of every module: owns the module's register map and, on the first URL query or register
// access, has the module declare its features and builds its GenApi document, which it then serves
// at `xml_address` under one "local:" URL.
class VirtualPortImpl : public PortImpl {
public:
    static constexpr uint64_t document_address = 0xF0000000;

    // `reference_xml` is the module's embedded reference document; it outlives the port.
    VirtualPortImpl(const std::string& id, PortInfo info, std::string_view reference_xml, uint64_t start_address);

    Error Read(uint64_t iAddress, void* pBuffer, size_t* piSize) override;
    Error Write(uint64_t iAddress, const void* pBuffer, size_t* piSize) override;

protected:
    Expected<std::vector<std::string>> url_list() override;
    // Vendor name, model name and tooltip of the document header.
    virtual Util::XmlIdentity xml_identity() = 0;
    // Declares the module's features; called once, by the build.
    virtual void build_register_map(Util::GenApiInterfaceBuilder& builder) = 0;

private:
    uint64_t xml_address_ = document_address;
    Util::RegisterMap register_map_;
    std::string_view reference_xml_;
};

} // namespace GenTL::Producer
