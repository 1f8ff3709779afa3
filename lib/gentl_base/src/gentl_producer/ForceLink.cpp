/*
 * Each call references a symbol, which makes the linker pull the object file defining it out of a
 * static library.
 */
#include "gentl_producer/ForceLink.h"

#include "gentl_producer/Logging.h"

namespace GenTL::Producer {

void force_link_all()
{
    force_link_transport_layer();
    force_link_handle_map();
    force_link_interface();
    force_link_device();
    force_link_event();
    force_link_event_source();
    force_link_data_stream();
    force_link_port();
}

} // namespace GenTL::Producer
