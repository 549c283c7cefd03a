// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SDL_RendererInfo;

namespace MediaPlayer {

class FilterGraph;

// What the video graph needs to know of the engine.
struct VideoFilterParams {
    AVFormatContext* input = nullptr;            // for the frame-rate guess
    AVStream* stream = nullptr;                  // time base, aspect ratio, display matrix
    const SDL_RendererInfo* renderer = nullptr;  // texture formats the sink may produce
    bool autoRotate = true;
    bool hasAudio = true;  // with audio only the audio chain changes the tempo
    float speed = 1.0f;
    bool effects = false;
    double contrast = 1.0;
    double brightness = 0.0;
    double saturation = 1.0;
    // Insert a motion-adaptive deinterlacer giving one picture per field; `deinterlaceAll` also
    // for pictures not marked interlaced.
    bool deinterlace = false;
    bool deinterlaceAll = false;
    // Convert PQ and HLG pictures to BT.709 SDR (the frame's transfer decides).
    bool toneMap = false;
    double hdrPeakNits = 0;  // brightest light of the content; 0: unknown
    // The largest size the picture can be shown at (the screen); 0: unknown. The tone-mapping works
    // at no more than this size, since its cost grows with the pixels.
    int shownWidth = 0;
    int shownHeight = 0;
};

// The HDR transfer of a picture: none, PQ (SMPTE 2084) or HLG.
enum class HdrTransfer { kNone, kPq, kHlg };
HdrTransfer HdrTransferOf(int colorTrc);
// The content's peak in nits from the stream's content-light or mastering metadata, else the frame's,
// else 0.
double HdrPeakNits(const AVStream* stream, const AVFrame* frame);
// The size the tone-mapping converts a `width`x`height` picture of pixel aspect `sar` at: scaled down,
// aspect kept, to fit `shownWidth`x`shownHeight` (1920x1080 when unknown), never up; even sides.
struct PictureSize {
    int width = 0;
    int height = 0;
};
PictureSize ToneMapSize(int width, int height, AVRational sar, int shownWidth, int shownHeight);
// The chain from an HDR picture to BT.709 SDR at `size`: scaled and brought to linear light with
// BT.709 primaries in one step, a curve that keeps reference white (100 nits) near full white and
// compresses the highlights up to `peakNits`, then BT.709 limited-range 4:2:0. Primaries or matrix
// that `frame` leaves unspecified are taken as BT.2020's, which PQ and HLG come in.
std::string ToneMapChain(const AVFrame& frame, double peakNits, PictureSize size);
// The deinterlacer: one picture per field, only the pictures marked interlaced unless `all`.
std::string DeinterlaceChain(bool all);
// Whether a picture or its stream is interlaced.
bool IsInterlaced(const AVFrame* frame, const AVStream* stream);

// buffer -> [chain] -> [deinterlace] -> [tone-map] -> eq -> setpts -> rotation -> buffersink, from the first frame's parameters.
// The caller has reset the graph and set its thread count.
int ConfigureVideoFilters(AVCodecContext* decoder, FilterGraph& graph, const char* chain, const AVFrame* frame,
                          const VideoFilterParams& params);

// What the thumbnail graph needs: its own renderer's formats, and whether hardware frames may arrive.
struct ThumbnailFilterParams {
    AVFormatContext* input = nullptr;
    AVStream* stream = nullptr;
    const SDL_RendererInfo* renderer = nullptr;
    bool hardwareDecoding = false;
};

// buffer -> [hardware download] -> scale 480:-1 -> rotation -> buffersink; resets the graph itself.
int ConfigureThumbnailFilters(AVCodecContext* decoder, FilterGraph& graph, const AVFrame* frame,
                              const ThumbnailFilterParams& params, int threads);

// "format=<hw>,hwdownload,format=<software>" for a hardware pixel format, empty otherwise.
std::string HardwareDownloadChain(AVPixelFormat format, AVPixelFormat software = AV_PIX_FMT_NV12);
// The chain for a decoded frame: the download keeps its surfaces' own software format (10-bit and
// 4:4:4 surfaces cannot be downloaded as NV12); the sink converts from there.
std::string HardwareDownloadChain(const AVFrame& frame);

// The display-matrix rotation to undo, in degrees within [-0.9, 359.1) (0 without side data).
double StreamRotation(const AVStream* stream);
double NormaliseRotation(double degrees);

// The setpts factor for a video-only input at `speed`, or none when the speed is normal.
std::optional<double> VideoSpeedFactor(float speed);

}  // namespace MediaPlayer
