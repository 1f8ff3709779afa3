#pragma once
#include <cstdint>
#include <vector>

namespace VirtualCamera {

// Black as the bytes of a format: what a black BGR24 image converts to, such as Y 0 with chroma 128 in the YUV
// layouts. A row of the pattern is a whole number of the format's pixel groups, so a row of a frame repeats it
// byte for byte from its first byte on; the rows of the pattern repeat down the frame. A format that BGR24 does not
// convert to (the polarized and ADI layouts) has zeros.
struct format_black {
    int64_t row_bytes = 0;
    int64_t rows = 0;
    std::vector<uint8_t> bytes; // rows x row_bytes
    bool all_zero = true;

    // The pattern's row for row `y` of a frame.
    const uint8_t* row(int64_t y) const noexcept { return bytes.data() + (y % rows) * row_bytes; }
};

// Made once a format and kept for the process; any thread may ask. Zeros when the pattern cannot be made.
const format_black& black_of(uint32_t fourcc) noexcept;

} // namespace VirtualCamera
