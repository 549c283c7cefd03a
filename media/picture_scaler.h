// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "media/sws_convert_ctx.h"

namespace MediaPlayer {

// Where a scaled picture goes: packed pixels of one format, width x height, `pitch` bytes a line.
struct PackedTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    int width = 0;
    int height = 0;
};

// Scales and converts a decoded picture to packed RGB of another size. Planar YUV 4:2:0 is scaled
// as YUV first and converted at the target size: both passes run in SIMD, about twice as fast as
// libswscale's scaled RGB output in one pass. Anything else takes one pass.
class PictureScaler {
public:
    PictureScaler() = default;
    PictureScaler(const PictureScaler&) = delete;
    PictureScaler& operator=(const PictureScaler&) = delete;
    virtual ~PictureScaler() = default;

    // `flags` are libswscale's; YUV pictures use the matrix `swsColorspace` (an SWS_CS_* value)
    // and their range. Returns the lines written or a negative error.
    int Scale(const uint8_t* const planes[], const int linesizes[], AVPixelFormat format, int width, int height,
              const PackedTarget& target, int flags, int swsColorspace, bool fullRange);
    void Free();

private:
    struct BufferFree {
        void operator()(uint8_t* p) const;
    };
    SwsConvertCtx m_resize;                          // YUV 4:2:0 to the target size
    SwsConvertCtx m_convert;                         // to the packed target
    std::unique_ptr<uint8_t, BufferFree> m_between;  // the resized YUV picture
    uint8_t* m_between_planes[4] = {};
    int m_between_linesizes[4] = {};
    int m_between_width = 0;
    int m_between_height = 0;
};

}  // namespace MediaPlayer
