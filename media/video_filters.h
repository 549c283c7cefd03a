#pragma once

#include <optional>
#include <string>

extern "C" {
#include <libavutil/pixfmt.h>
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
};

// buffer -> [chain] -> eq -> setpts -> rotation -> buffersink, from the first frame's parameters.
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
