/*
 * Builds the chain a consumer follows to an event ID: the Integer links to the register by name,
 * and the register names the port that carries the ID.
 */
#include "gentl_producer/EventFeatureNodes.h"

namespace GenTL::Producer {

void add_event_feature_nodes(Util::GenApiInterfaceBuilder& builder, const std::string& feature, uint64_t event_id)
{
    constexpr uint64_t event_id_length = 2;
    genicam_gen::Port& port = builder.add_new_node<genicam_gen::Port>(feature + "Port");
    port.EventID = event_id;
    const genicam_gen::IntReg& reg = builder.nodes->append(
        genicam_gen::IntReg(feature + "Register", event_id_length, port.Name, genicam_gen::access_mode::RO));
    builder.add_node<genicam_gen::Integer>(feature).Value.set_link(reg.Name);
}

} // namespace GenTL::Producer
