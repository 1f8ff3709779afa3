/*
 * Supplies a small port module whose register map covers the builder's kinds of feature, for tests
 * of the port itself. The base class gets the port's identity, reference text and start address in
 * the constructor, and the two overrides supply the rest when a document is built. Getters and the
 * command handler run later, on register access, and work on the public members, which a test can
 * set or read directly.
 */
#pragma once
#include "gentl_producer/VirtualPortImpl.h"

#include <genicam_gen/reference_documents.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace GenTL::Testing {

// A module that is nothing but its port, with one feature of every kind the builder makes, over
// the system's reference document. Counts its builds.
class FixturePortModule final : public Producer::IHandleTarget, public Producer::VirtualPortImpl {
public:
    static constexpr uint64_t start_address = 0x0A120000;

    FixturePortModule()
        : VirtualPortImpl("FixturePortId",
                          {"Fixture Vendor", "Fixture Model", "Custom", "1.2.3", "TLPort", Producer::ModuleType::TLSystem},
                          system_reference(), start_address)
    {
    }

    // Atomic, so the counts stay exact if builds or commands run on several threads.
    std::atomic<int> builds{0};
    std::atomic<int> updates{0};
    uint32_t counter = 7;
    bool flag = true;

private:
    static std::string_view system_reference()
    {
        // The view copies nothing, so the reference text has to outlive its use.
        const auto& text = genicam_gen::reference_xml_document(genicam_gen::reference_module::system);
        return {text.text, text.length};
    }

    Producer::Util::XmlIdentity xml_identity() override { return {"Fixture Vendor", "Fixture Model", ""}; }

    void build_register_map(Producer::Util::GenApiInterfaceBuilder& builder) override
    {
        namespace gg = genicam_gen;
        ++builds;
        builder.add_string("TLVendorName", 64, [](char* buffer, size_t size) {
            // The text has 14 characters, so in a 64-byte buffer strncpy fills the rest with
            // zeros, which also terminates it.
            std::strncpy(buffer, "Fixture Vendor", size);
            return Error();
        });
        builder.add_integer_constant("GenTLVersionMajor", 1);
        builder.add_integer("GenTLVersionMinor", Producer::Util::ScalarGetter<uint32_t>([](uint32_t& v) {
                                v = 6;
                                return Error();
                            }));
        builder.add_enumeration_constant("TLType", "Custom");
        // The handler keeps this module's address, so the module must outlive the register map.
        builder.add_command("InterfaceUpdateList", [this] {
            ++updates;
            return Error();
        });
        builder.add_boolean("FixtureFlag", [this](bool& v) {
            v = flag;
            return Error();
        });
        builder.add_float("FixtureGain", [](float& v) {
            v = 1.5f;
            return Error();
        });
        builder.add_ip_address("FixtureAddress", [](uint32_t& v) {
            v = 0xC0A80001;
            return Error();
        });
        builder.add_mac_address("FixtureMac", [](int64_t& v) {
            v = 0x0000'0A0B'0C0D'0E0F;
            return Error();
        });
        gg::Enumeration& mode = builder.add_enumeration("FixtureMode", [](uint32_t& v) {
            v = 1;
            return Error();
        });
        // The getter above returns 1, so the feature reads as "On".
        gg::add_enum_entry(mode, "Off", "Off", 0);
        gg::add_enum_entry(mode, "On", "On", 1);
        gg::Integer& writable = builder.add_new_node<gg::Integer>("FixtureCounter");
        // This register refers to the member itself, with no getter between, so the feature
        // follows the current value of counter.
        writable.Value.set_link(builder.add_reg_ref("FixtureCounterRegister", &counter).Name);
    }
};

} // namespace GenTL::Testing
