#pragma once
// What each frame source of the soak run must put into a BGR8 buffer, computed here from what the sources are
// made of (the diagonal ramp's rule, the images the run wrote), never by the producer's code; and where a
// delivered frame differs from it.
#include <opencv2/core/mat.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class frame_source { pattern, image_file, image_directory };

const char* source_name(frame_source source);

// The first byte of a frame that differs from what its source must deliver.
struct ContentMismatch {
    std::size_t offset = 0; // from the start of the frame
    int row = 0;
    int byte_in_row = 0;
    uint8_t found = 0;
    uint8_t expected = 0;

    std::string describe() const;
};

class ExpectedFrames {
public:
    // A `width` x `height` BGR8 stream with a gain of `gain_db` and no other effect, no overlay, offsets or
    // chunks: the image file is `file_image`, the folder's images are `directory_images` in the order the folder
    // lists them (all BGR, 8 bits a channel); each is cut or padded with zeros to the frame.
    ExpectedFrames(int width, int height, double gain_db, const cv::Mat& file_image,
                   const std::vector<cv::Mat>& directory_images);

    std::size_t frame_bytes() const { return static_cast<std::size_t>(row_bytes_) * static_cast<std::size_t>(height_); }

    // Row by row: a row compares as one block, and only a row that differs is searched for its first byte.
    std::optional<ContentMismatch> first_difference(frame_source source, uint64_t frame_id,
                                                    const uint8_t* frame) const;

    // How many rows differ: a damaged frame differs from its own source in a few rows, from any other in most.
    int differing_rows(frame_source source, uint64_t frame_id, const uint8_t* frame) const;

    // Inverts one byte of every row, in a column that moves from one use to the next, before the buffer goes
    // back to the producer: a frame the producer leaves unwritten, in part or in all, then differs from every
    // frame it could be taken for, even where its source delivers the same image again.
    void spoil_for_reuse(uint8_t* frame, uint64_t use) const;

private:
    const uint8_t* expected_row(frame_source source, uint64_t frame_id, int y) const;

    int width_;
    int height_;
    int row_bytes_;
    std::vector<uint8_t> ramp_;       // two periods of the diagonal ramp, gain applied
    cv::Mat file_;                    // the image file's frame
    std::vector<cv::Mat> directory_;  // the folder's frames, in its order
};
