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
    int Scale(const uint8_t* const srcPlanes[], const int srcStrides[], int firstLine, int lineCount,
              uint8_t* const dstPlanes[], const int dstStrides[]);
    void Free();
    SwsContext* Get() const { return m_ctx; }

private:
    SwsContext* m_ctx = nullptr;
};

}  // namespace MediaPlayer
