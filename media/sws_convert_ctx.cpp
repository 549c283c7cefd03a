// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sws_convert_ctx.h"

#include <algorithm>

extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace MediaPlayer {

SwsConvertCtx::~SwsConvertCtx()
{
    Free();
}

bool SwsConvertCtx::Prepare(int srcWidth, int srcHeight, AVPixelFormat srcFormat, int dstWidth, int dstHeight,
                            AVPixelFormat dstFormat, int flags)
{
    const int params[7] = {srcWidth, srcHeight, srcFormat, dstWidth, dstHeight, dstFormat, flags};
    if (m_ctx && std::equal(params, params + 7, m_params)) return true;
    // Not sws_getCachedContext: it compares with the formats libswscale keeps after its own
    // rewriting (BGR0 becomes BGRA, YUVJ becomes YUV), so for such formats it made a new context with
    // the default BT.601 matrix on every call while the details here counted as set.
    Free();
    std::copy(params, params + 7, m_params);
    m_ctx = sws_getContext(srcWidth, srcHeight, srcFormat, dstWidth, dstHeight, dstFormat, flags, nullptr, nullptr,
                           nullptr);
    if (!m_ctx) {
        av_log(nullptr, AV_LOG_FATAL, "Cannot initialize the conversion context\n");
        return false;
    }
    return true;
}

bool SwsConvertCtx::SetColorspace(int swsColorspace, bool srcFullRange)
{
    if (!m_ctx) return false;
    if (m_details_set && m_colorspace == swsColorspace && m_full_range == srcFullRange) return true;
    // Brightness 0, contrast and saturation 1.0 in 16.16 fixed point.
    if (sws_setColorspaceDetails(m_ctx, sws_getCoefficients(swsColorspace), srcFullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16) < 0)
        return false;
    m_details_set = true;
    m_colorspace = swsColorspace;
    m_full_range = srcFullRange;
    return true;
}

int SwsConvertCtx::Scale(const uint8_t* const srcPlanes[], const int srcStrides[], int firstLine, int lineCount,
                         uint8_t* const dstPlanes[], const int dstStrides[])
{
    if (!m_ctx) return -1;
    return sws_scale(m_ctx, srcPlanes, srcStrides, firstLine, lineCount, dstPlanes, dstStrides);
}

void SwsConvertCtx::Free()
{
    sws_freeContext(m_ctx);
    m_ctx = nullptr;
    m_details_set = false;
}

}  // namespace MediaPlayer
