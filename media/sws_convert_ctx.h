// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace MediaPlayer {

// Owns one libswscale context, re-used while the conversion parameters stay the same.
class SwsConvertCtx {
public:
    SwsConvertCtx() = default;
    SwsConvertCtx(const SwsConvertCtx&) = delete;
    SwsConvertCtx& operator=(const SwsConvertCtx&) = delete;
    virtual ~SwsConvertCtx();

    bool Prepare(int srcWidth, int srcHeight, AVPixelFormat srcFormat, int dstWidth, int dstHeight,
                 AVPixelFormat dstFormat, int flags);
    // The YUV matrix (an SWS_CS_* value) and range of the source for conversions to RGB; the target
    // is full-range RGB. Kept while the context is re-used.
    bool SetColorspace(int swsColorspace, bool srcFullRange);
    int Scale(const uint8_t* const srcPlanes[], const int srcStrides[], int firstLine, int lineCount,
              uint8_t* const dstPlanes[], const int dstStrides[]);
    void Free();
    SwsContext* Get() const { return m_ctx; }

private:
    SwsContext* m_ctx = nullptr;
    // The parameters of the last Prepare: a change means a new context with libswscale's default
    // matrix, which SetColorspace has to replace.
    int m_params[7] = {};
    bool m_details_set = false;
    int m_colorspace = -1;
    bool m_full_range = false;
};

}  // namespace MediaPlayer
