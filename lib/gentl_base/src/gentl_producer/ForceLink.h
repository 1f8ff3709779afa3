#pragma once

// One empty function per C API source file; calling them keeps those files, and their exports,
// in a static link of the core. A new C API file adds its function here and in force_link_all.
namespace GenTL::Producer {

void force_link_transport_layer();
void force_link_handle_map();
void force_link_interface();
void force_link_device();
void force_link_event();
void force_link_event_source();
void force_link_data_stream();
void force_link_port();

} // namespace GenTL::Producer
