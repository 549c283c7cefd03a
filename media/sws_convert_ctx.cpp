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
    if (!std::equal(params, params + 7, m_params)) {
        std::copy(params, params + 7, m_params);
        m_details_set = false;
    }
    m_ctx = sws_getCachedContext(m_ctx, srcWidth, srcHeight, srcFormat, dstWidth, dstHeight, dstFormat, flags, nullptr,
                                 nullptr, nullptr);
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
