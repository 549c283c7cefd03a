// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "media/muxer.h"
#include "media/sws_convert_ctx.h"

struct AVCodecContext;
struct AVFrame;

namespace MediaPlayer {

// Saves one picture as an image file: PNG, BMP, JPEG or TIFF by the path's extension. Made for one
// save: constructed, Save called once, destroyed.
class Snapshot {
public:
    // Takes ownership of `picture` (may be null).
    Snapshot(std::string path, AVFrame* picture);
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    virtual ~Snapshot();

    // 0 on success or a negative FFmpeg error. The image is written under a temporary name in the
    // same folder and then renamed, never over an existing file: a taken name gets " (1)", " (2)", ...
    int Save();
    // The name the image got (after a successful Save).
    const std::string& SavedPath() const { return m_saved_path; }

    // The encoder for a path: "png", "mjpeg" for ".jpeg", "tiff", anything else "bmp".
    static const char* EncoderFor(const std::string& path);

private:
    int Encode(const std::string& file);

    struct CodecContextFree {
        void operator()(AVCodecContext* context) const;
    };
    struct FrameFree {
        void operator()(AVFrame* frame) const;
    };

    std::unique_ptr<AVFrame, FrameFree> m_picture;
    std::string m_path;
    std::string m_saved_path;
    SwsConvertCtx m_scaler;
    Muxer m_muxer;
    std::unique_ptr<AVCodecContext, CodecContextFree> m_encoder;
};

}  // namespace MediaPlayer
