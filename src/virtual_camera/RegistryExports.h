#pragma once

namespace VirtualCamera {

// Does nothing; a call keeps the registry exports in a static link of the producer.
void force_link_registry_exports();

} // namespace VirtualCamera
