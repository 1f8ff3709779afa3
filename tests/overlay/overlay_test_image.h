#pragma once

#include <img/fourcc.h>
#include <img/img_descriptor.h>
#include <img/pixel_format_info.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A single-plane image inside a buffer with guard bytes before the first row, after the last row and at the end of
// every row (pitch = line bytes + row_guard).
struct guarded_image
{
    static constexpr int32_t guard = 64;
    static constexpr int32_t row_guard = 16;
    static constexpr uint8_t fill = 0xA5;

    std::vector<uint8_t> bytes;
    img::img_descriptor image;
    int32_t line_bytes;
    int32_t pitch;

    guarded_image(uint32_t fourcc, int32_t width, int32_t height)
        : line_bytes(img::line_bytes(fourcc, width)), pitch(line_bytes + row_guard)
    {
        bytes.assign(static_cast<std::size_t>(2 * guard + pitch * height), fill);
        image = img::make_img_descriptor(fourcc, width, height, pitch * height, 0, bytes.data() + guard, pitch);
    }

    uint8_t& at(int32_t x_byte, int32_t y) { return bytes[static_cast<std::size_t>(guard + y * pitch + x_byte)]; }
};

inline uint32_t fourcc_of(const std::string& text)
{
    return img::make_fourcc(text[0], text[1], text[2], text[3]);
}

// Every FourCC that the overlay can draw into.
inline constexpr std::array drawable_layouts = {
    "Y800", "BA81", "GBRG", "GRBG", "RGGB", "I420", "YV12", "YU8p", "SGB6", "Y10 ", "BG10", "GB10", "BA10", "RG10", "Y12 ",
    "BG12", "GB12", "BA12", "RG12", "Y16 ", "BG16", "GB16", "BA16", "RG16", "YUGp", "Y10P", "BGAP", "GBAP", "GRAP", "RGAP",
    "Y12P", "BGCP", "GBCP", "GRCP", "RGCP", "Y1DP", "BGDP", "GBDP", "GRDP", "RGDP", "Y10p", "BGAp", "GBAp", "GRAp", "RGAp",
    "Y12p", "BGCp", "GBCp", "GRCp", "RGCp", "YUY2", "UYVY", "Y411", "Y412", "BGR3", "BGR4", "RGB6"};
