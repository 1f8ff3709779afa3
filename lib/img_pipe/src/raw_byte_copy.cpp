/*
 * Copies bytes between images whose row lengths, pitches and plane counts may differ. A row_cursor
 * per image first reduces its layout to a list of planes, then offers the rest of the current row.
 * The copy loop moves the longest piece that fits both rows and advances both cursors by it, until
 * the smaller image is used up.
 */
#include "raw_byte_copy.h"

#include <img/layout_rules.h>
#include <img/pixel_format_info.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

namespace img_pipe::impl {
namespace {

// One plane's rows: where the first starts, the step to the next, how many there are and the bytes of each.
struct plane_rows
{
    uint8_t* first = nullptr;
    int64_t pitch = 0;
    int64_t count = 0;
    int64_t bytes = 0;
};

// An image's rows as one run of bytes, read a row at a time.
class row_cursor
{
public:
    explicit row_cursor(const img::img_descriptor& image) noexcept
    {
        const auto info = img::img_descriptor_for_fourcc(image.fourcc);
        if (info.bits_per_pixel <= 0) {
            // A single row needs no pitch, and a negative data size becomes an empty row.
            planes_[0] = {image.planes[0].data, 0, 1, std::max(image.data_size, 0)};
            plane_count_ = 1;
        } else if (info.plane_count < 2) {
            planes_[0] = {image.planes[0].data, image.planes[0].pitch, image.height,
                          img::layout::line_bytes(info, image.width)};
            plane_count_ = 1;
        } else {
            plane_count_ = std::min(info.plane_count, img::max_plane_count);
            for (int i = 0; i < plane_count_; ++i)
                planes_[i] = {image.planes[i].data, image.planes[i].pitch,
                              image.height / info.planes[i].vertical_divisor,
                              img::layout::plane_row_bytes(info.planes[i], image.width)};
        }
        int64_t rows_bytes = 0;
        for (int i = 0; i < plane_count_; ++i)
            rows_bytes += planes_[i].count * planes_[i].bytes;
        // Three rows of 10 bytes give 30: a data size of 25 cuts that to 25, one of 40 leaves it
        // at 30.
        size_ = std::clamp<int64_t>(image.data_size, 0, rows_bytes);
        // Leading planes without rows or bytes are passed here, so the first row() already has
        // something to offer.
        skip_finished();
    }

    int64_t size() const noexcept { return size_; }

    // What is left of the current row.
    std::span<uint8_t> row() const noexcept
    {
        if (plane_ == plane_count_)
            return {};
        const auto& plane = planes_[plane_];
        // The pitch is signed, so in a bottom-up image the next row starts at a lower address.
        uint8_t* start = plane.first + row_ * plane.pitch + offset_;
        return {start, static_cast<size_t>(plane.bytes - offset_)};
    }

    // The step must not exceed the length of row(): a finished row sets the offset back to 0, and
    // any excess would be lost.
    void advance(int64_t bytes) noexcept
    {
        offset_ += bytes;
        skip_finished();
    }

private:
    // On to the next row that has a byte left, past the end of each plane.
    void skip_finished() noexcept
    {
        while (plane_ < plane_count_) {
            const auto& plane = planes_[plane_];
            if (offset_ >= plane.bytes && plane.bytes > 0) {
                offset_ = 0;
                ++row_;
            }
            if (row_ < plane.count && plane.bytes > 0)
                return;
            ++plane_;
            row_ = 0;
            offset_ = 0;
        }
    }

    std::array<plane_rows, img::max_plane_count> planes_{};
    int plane_count_ = 0;
    int plane_ = 0;
    int64_t row_ = 0;
    int64_t offset_ = 0;
    int64_t size_ = 0;
};

} // namespace

void copy_raw_bytes(const img::img_descriptor& dst, const img::img_descriptor& src) noexcept
{
    row_cursor to{dst};
    row_cursor from{src};
    // With 6-byte rows in dst and 4-byte rows in src, 12 bytes move as pieces of 4, 2, 2 and 4.
    // Neither size exceeds its image's rows, so both spans have bytes while any are left and the
    // loop always makes progress.
    for (int64_t left = std::min(to.size(), from.size()); left > 0;) {
        const auto out = to.row();
        const auto in = from.row();
        const auto bytes = std::min({left, static_cast<int64_t>(out.size()), static_cast<int64_t>(in.size())});
        std::memmove(out.data(), in.data(), static_cast<size_t>(bytes));
        to.advance(bytes);
        from.advance(bytes);
        left -= bytes;
    }
}

} // namespace img_pipe::impl
