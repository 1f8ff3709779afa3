#pragma once
#include <atomic>

// A transport layer of type GigE Vision over fixture interfaces "gev0", "gev1" and, on every
// other enumeration while `alternate_interface_list` is set, "gev2". Linking it defines
// create_system_factory.
namespace ModuleFeaturesTest {

inline std::atomic<bool> alternate_interface_list{false};

} // namespace ModuleFeaturesTest
