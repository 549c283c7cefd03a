// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/picture_scaler.h"

#include <algorithm>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

#include "media/pixel_format_table.h"

namespace MediaPlayer {

void PictureScaler::BufferFree::operator()(uint8_t* p) const
{
    // av_image_alloc puts every plane in one block that starts at data[0], so freeing that pointer
    // frees all the planes.
    av_free(p);
}

int PictureScaler::Scale(const uint8_t* const planes[], const int linesizes[], AVPixelFormat format, int width,
                         int height, const PackedTarget& target, int flags, int swsColorspace, bool fullRange)
{
    const uint8_t* const* source = planes;
    const int* sourceLinesizes = linesizes;
    int sourceHeight = height;
    // Only YUV420P with a size change takes two passes. At the same size it goes straight to the
    // conversion.
    const bool resizeFirst = format == AV_PIX_FMT_YUV420P && (width != target.width || height != target.height);
    if (resizeFirst) {
        // The intermediate picture is reallocated only when the target size changes, with 64-byte
        // alignment.
        if (!m_between || m_between_width != target.width || m_between_height != target.height) {
            m_between.reset();
            uint8_t* data[4] = {};
            if (av_image_alloc(data, m_between_linesizes, target.width, target.height, format, 64) < 0)
                return AVERROR(ENOMEM);
            m_between.reset(data[0]);
            // Plane pointers into m_between's block are kept for the resize and convert passes.
            std::copy(data, data + 4, m_between_planes);
            m_between_width = target.width;
            m_between_height = target.height;
        }
        // Same format on both sides: the samples keep their range and matrix.
        if (!m_resize.Prepare(width, height, format, target.width, target.height, format, flags)) return -1;
        const int lines = m_resize.Scale(planes, linesizes, 0, height, m_between_planes, m_between_linesizes);
        // Zero lines written counts as failure and returns -1.
        if (lines <= 0) return lines < 0 ? lines : -1;
        source = m_between_planes;
        sourceLinesizes = m_between_linesizes;
        sourceHeight = target.height;
    }
    // After a resize, the conversion changes only the format. For example, 1920x1080 YUV420P to
    // 1280x720 RGB is scaled to 1280x720 YUV, then converted at 1280x720.
    const int sourceWidth = resizeFirst ? target.width : width;
    if (!m_convert.Prepare(sourceWidth, sourceHeight, format, target.width, target.height, target.format, flags))
        return -1;
    // Matrix and range are applied only when the source is YUV.
    if (IsYuvFormat(format) && !m_convert.SetColorspace(swsColorspace, fullRange)) return -1;
    // The packed target has a single plane.
    uint8_t* const dst[4] = {target.pixels, nullptr, nullptr, nullptr};
    const int dstLinesizes[4] = {target.pitch, 0, 0, 0};
    return m_convert.Scale(source, sourceLinesizes, 0, sourceHeight, dst, dstLinesizes);
}

void PictureScaler::Free()
{
    m_resize.Free();
    m_convert.Free();
    m_between.reset();
    // Zeroed sizes make the next two-pass Scale allocate again.
    m_between_width = m_between_height = 0;
}

}  // namespace MediaPlayer
