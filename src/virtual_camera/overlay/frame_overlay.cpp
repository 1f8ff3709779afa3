#include "virtual_camera/overlay/frame_overlay.h"

#include <img/fourcc_names.h>
#include <img/overlay/draw_text.h>

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace img_overlay {
namespace {

constexpr std::size_t max_line_length = 128;

class overlay_line
{
public:
    template <typename... Args>
    // Written in the body: clang takes text_ in length_'s initializer for uninitialized, though it comes first.
    explicit overlay_line(fmt::format_string<Args...> format, Args&&... args)
    {
        length_ = fmt::format_to_n(text_.data(), text_.size(), format, std::forward<Args>(args)...).out - text_.data();
    }

    std::string_view text() const noexcept { return {text_.data(), static_cast<std::size_t>(length_)}; }

private:
    std::array<char, max_line_length> text_{};
    std::ptrdiff_t length_ = 0;
};

} // namespace

int32_t frame_overlay_scale(int32_t image_width) noexcept
{
    return image_width / 1024 + 1;
}

void draw_frame_information(img::img_descriptor& image, uint64_t frame_id, uint64_t timestamp_ns,
                            bool complete) noexcept
{
    try
    {
        const int32_t scale = frame_overlay_scale(image.width);
        const overlay_line frame_line("frm: [{:5}] cam-time={:12} complete?={}", frame_id, timestamp_ns, complete);
        const overlay_line type_line("tx: {}", img::img_type_to_string(img::img_type_of(image)));
        draw_text(image, {10, 30 * scale + 10}, scale, frame_line.text(), red_on_white);
        draw_text(image, {10, 40 * scale + 10}, scale, type_line.text(), red_on_white);
    }
    catch (...)
    {
        // Naming the image type allocates; without memory the frame simply goes out without its overlay.
    }
}

} // namespace img_overlay
