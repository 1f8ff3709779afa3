/*
 * Prepares a small stream whose source is already set to a folder of images, so a test only has to
 * announce buffers, queue them and start the thread.
 */
#pragma once
#include "acquisition_fixture.h"
#include "image_source_support.h"

#include <string>

// A stream at 64 x 48 BGR8 whose frames come from a directory of three small images.
class DirectoryStream : public Acquisition {
protected:
    static constexpr int width = 64;
    static constexpr int height = 48;
    static constexpr size_t frame_bytes = width * height * 3;

    void SetUp() override
    {
        Acquisition::SetUp();
        configure(width, height, bgr8, 200.0f, true);
        for (const char* name : {"a.png", "b.png", "c.png"})
            write_image(dir / name, numbered_image(width, height));
        ASSERT_TRUE(stream->set_image_source_path(dir.path().string()).ok());
    }

    // Leaves the buffers announced but not queued; a caller queues them itself or flushes them to
    // the input queue.
    std::vector<GenTL::BUFFER_HANDLE> announce(size_t count)
    {
        std::vector<GenTL::BUFFER_HANDLE> buffers(count);
        for (auto& buffer : buffers)
            EXPECT_EQ(GenTL::DSAllocAndAnnounceBuffer(ds, frame_bytes, nullptr, &buffer), GenTL::GC_ERR_SUCCESS);
        return buffers;
    }

    temp_dir dir;
};
