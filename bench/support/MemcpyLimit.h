#pragma once
#include <cstddef>

namespace qrv_bench {

// The median time of a memcpy of `bytes` between two warm buffers, in nanoseconds, measured once per
// size in this run: the bandwidth limit a frame of that payload is compared with.
double memcpy_ns(std::size_t bytes);

} // namespace qrv_bench
