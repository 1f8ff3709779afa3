#pragma once

#include "fourcc_list.h"

#include <img/img_descriptor.h>
#include <img/layout_rules.h>
#include <img/pixel_format_info.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// How an image's rows lie in memory: `padding` bytes beyond each line, top-down or bottom-up.
struct row_layout
{
    const char* name;
    int32_t padding;
    bool bottom_up;
};

// An image of any format, every plane in a buffer of its own laid out as asked; its data size counts exactly the
// bytes its rows span.
class laid_image
{
public:
    laid_image(uint32_t fourcc, int32_t width, int32_t height, const row_layout& layout)
    {
        const auto info = img::img_descriptor_for_fourcc(fourcc);
        const int planes = std::max(1, info.plane_count);
        desc = img::make_img_descriptor(fourcc, width, height, 0, 0, nullptr, 0);
        int64_t spanned = 0;
        for (int i = 0; i < planes; ++i) {
            plane_shape shape;
            shape.line = info.plane_count < 2 ? img::layout::line_bytes(info, width)
                                              : img::layout::plane_row_bytes(info.planes[i], width);
            shape.rows = info.plane_count < 2 ? height : height / info.planes[i].vertical_divisor;
            shape.stride = shape.line + layout.padding;
            shapes_.push_back(shape);
            buffers_.emplace_back(static_cast<size_t>(std::max<int64_t>(shape.stride * shape.rows, 1)));
            const int64_t first = layout.bottom_up ? shape.stride * std::max<int64_t>(shape.rows - 1, 0) : 0;
            const auto pitch = static_cast<int32_t>(layout.bottom_up ? -shape.stride : shape.stride);
            desc.planes[static_cast<size_t>(i)] = {buffers_.back().data() + first, pitch};
            if (shape.rows > 0)
                spanned += (shape.rows - 1) * shape.stride + shape.line;
        }
        desc.plane_count = info.plane_count < 2 ? 0 : info.plane_count;
        desc.data_size = static_cast<int32_t>(spanned);
    }
    laid_image(const laid_image&) = delete;
    laid_image& operator=(const laid_image&) = delete;

    // Every byte, padding included.
    void fill(uint8_t value)
    {
        for (auto& buffer : buffers_)
            std::fill(buffer.begin(), buffer.end(), value);
    }

    // Every byte, padding included, a pattern that differs from byte to byte.
    void fill_pattern(uint32_t seed)
    {
        for (auto& buffer : buffers_)
            for (size_t i = 0; i < buffer.size(); ++i)
                buffer[i] = static_cast<uint8_t>((seed + i * 2654435761u) >> 13);
    }

    // Every sample of a one-plane image, each of its bytes, the value for its column and row; the padding as it was.
    template <typename Value>
    void fill_samples(Value&& value)
    {
        const auto& shape = shapes_.front();
        const int64_t sample_bytes = shape.line / std::max(desc.width, 1);
        for (int32_t y = 0; y < desc.height; ++y) {
            uint8_t* row = desc.planes[0].data + int64_t{y} * desc.planes[0].pitch;
            for (int64_t i = 0; i < shape.line; ++i)
                row[i] = value(static_cast<int32_t>(i / sample_bytes), y);
        }
    }

    // The bytes of the rows, plane after plane, each row read from its start.
    std::vector<uint8_t> rows() const
    {
        std::vector<uint8_t> out;
        for_each_byte([&](uint8_t byte, bool in_row) {
            if (in_row)
                out.push_back(byte);
        });
        return out;
    }

    // The bytes between the lines.
    std::vector<uint8_t> padding() const
    {
        std::vector<uint8_t> out;
        for_each_byte([&](uint8_t byte, bool in_row) {
            if (!in_row)
                out.push_back(byte);
        });
        return out;
    }

    // Every byte of every buffer.
    std::vector<std::vector<uint8_t>> buffers() const { return buffers_; }

    img::img_descriptor desc;

private:
    struct plane_shape
    {
        int64_t line = 0;
        int64_t rows = 0;
        int64_t stride = 0;
    };

    // Buffer bytes in memory order; a buffer's byte lies in a row when its offset within its stride is below the
    // line.
    template <typename Visit>
    void for_each_byte(Visit&& visit) const
    {
        for (size_t p = 0; p < buffers_.size(); ++p) {
            const auto& shape = shapes_[p];
            const auto& buffer = buffers_[p];
            for (size_t i = 0; i < buffer.size(); ++i) {
                const bool in_row = shape.rows > 0 && static_cast<int64_t>(i) < shape.stride * shape.rows &&
                                    static_cast<int64_t>(i) % shape.stride < shape.line;
                visit(buffer[i], in_row);
            }
        }
    }

    std::vector<plane_shape> shapes_;
    std::vector<std::vector<uint8_t>> buffers_;
};
