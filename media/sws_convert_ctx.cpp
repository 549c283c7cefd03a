#include "media/sws_convert_ctx.h"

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
    m_ctx = sws_getCachedContext(m_ctx, srcWidth, srcHeight, srcFormat, dstWidth, dstHeight, dstFormat, flags, nullptr,
                                 nullptr, nullptr);
    if (!m_ctx) {
        av_log(nullptr, AV_LOG_FATAL, "Cannot initialize the conversion context\n");
        return false;
    }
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
}

}  // namespace MediaPlayer
