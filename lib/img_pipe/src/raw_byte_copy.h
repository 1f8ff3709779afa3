#pragma once

#include <img/img_descriptor.h>

namespace img_pipe::impl {

// The fallback for a pair without transform: the bytes of src's rows, in order, into dst's rows, as many as both
// hold. Each image is walked through its own pitches, bottom-up as well, plane after plane, and cut at its data
// size; no byte outside its rows is read or written. A format the library does not know is one row of its data
// size.
void copy_raw_bytes(const img::img_descriptor& dst, const img::img_descriptor& src) noexcept;

} // namespace img_pipe::impl
