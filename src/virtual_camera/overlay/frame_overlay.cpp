/*
 * Formats two lines of frame information into fixed buffers and draws them into the image,
 * magnified with its width. The constructor does all the formatting and draw only reads the
 * result, so one object can serve successive bands of rows.
 */
#include "virtual_camera/overlay/frame_overlay.h"

#include <img/fourcc_names.h>

#include <fmt/format.h>

#include <algorithm>

namespace img_overlay {
namespace {

template <typename Line, typename... Args>
void format_line(Line& line, fmt::format_string<Args...> format, Args&&... args)
{
    const auto written = fmt::format_to_n(line.text.data(), line.text.size(), format, std::forward<Args>(args)...);
    // format_to_n reports the length the whole text would have had, not the length stored: a
    // 140-character result has to be cut to 128 here, or view() would run past the buffer.
    line.length = std::min(written.size, line.text.size());
}

} // namespace

int32_t frame_overlay_scale(int32_t image_width) noexcept
{
    return image_width / 1024 + 1;
}

frame_information::frame_information(const img::img_descriptor& image, uint64_t frame_id, uint64_t timestamp_ns,
                                     bool complete) noexcept
    : scale_(frame_overlay_scale(image.width))
{
    try
    {
        format_line(frame_line_, "frm: [{:5}] cam-time={:12} complete?={}", frame_id, timestamp_ns, complete);
        format_line(type_line_, "tx: {}", img::img_type_to_string(img::img_type_of(image)));
        // Set last, so an exception while formatting either line leaves draw without effect.
        formatted_ = true;
    }
    catch (...)
    {
        // Naming the image type allocates; without memory the frame simply goes out without its overlay.
    }
}

void frame_information::draw(img::img_descriptor& image, row_window rows) const noexcept
{
    if (!formatted_)
        return;
    // At scale 2 the two lines are placed at 70 and 90: their distance grows with the scale, the
    // margin of 10 does not.
    draw_text(image, {10, 30 * scale_ + 10}, scale_, frame_line_.view(), red_on_white, rows);
    draw_text(image, {10, 40 * scale_ + 10}, scale_, type_line_.view(), red_on_white, rows);
}

void draw_frame_information(img::img_descriptor& image, uint64_t frame_id, uint64_t timestamp_ns,
                            bool complete) noexcept
{
    frame_information(image, frame_id, timestamp_ns, complete).draw(image);
}

} // namespace img_overlay
