#pragma once
#include "gentl_producer/ModuleInterfaces.h"
#include "util/Error.h"

#include <GenTL/GenTL.h>

#include <memory>
#include <vector>

// The library's life cycle: initialisation state, the system factory and the open systems.
namespace GenTL::Producer {

// The seam to the transport layer: sets up logging, then makes the system factory. Defined by
// the virtual camera; an empty result means the library cannot be initialised, which is also
// what the core's weak default gives where no transport layer is linked in.
std::unique_ptr<ISystemFactory> create_system_factory();

// True between a successful GCInitLib or GCInitLibShared and the matching last GCCloseLib.
bool is_initialized() noexcept;
// Set by GCInitLib, cleared by GCInitLibShared: fewer announced buffers may start a stream.
bool relaxed_announce_minimum() noexcept;

// Core of TLOpen: creates, registers and opens a system; phTL has been tested by the export.
Error tl_open(TL_HANDLE* phTL);
// Core of TLClose for a system found through its handle.
Error tl_close(ISystem& system);

// A copy of the open-system list; creates an empty core record when none exists.
std::vector<std::shared_ptr<ISystem>> get_open_systems();

} // namespace GenTL::Producer
