// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/video_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/hwcontext.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}
#include <SDL_render.h>

#include "media/filter_graph.h"
#include "media/pixel_format_table.h"

namespace MediaPlayer {

namespace {

// Speeds within 0.00001 of zero or of one both count as normal, so neither gets a setpts factor.
bool IsNormalSpeed(float speed)
{
    return std::fabs(speed) <= 0.00001f || std::fabs(speed - 1.0f) <= 0.00001f;
}

// Source, hardware frames and sink limited to the renderer's texture formats; head = sink.
int AddSourceAndSink(FilterGraph& graph, const AVFrame* frame, AVFormatContext* input, AVStream* stream,
                     const SDL_RendererInfo* renderer, bool hardwareFrames)
{
    // A null renderer, stream or frame fails here with EINVAL before any filter exists, which is
    // why later code may dereference `frame`.
    if (!frame || !stream || !renderer) return AVERROR(EINVAL);
    std::vector<AVPixelFormat> formats = SinkPixelFormats(*renderer);
    // With an empty option string, the scale filters the graph inserts for format conversion run
    // with libswscale's default settings.
    av_opt_set(graph.Graph(), "scale_sws_opts", "", 0);

    const AVRational tb = stream->time_base;
    const AVRational sar = stream->codecpar->sample_aspect_ratio;
    char args[256];
    int n = std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                          frame->width, frame->height, frame->format, tb.num, tb.den, sar.num, std::max(sar.den, 1));
    const AVRational fr = av_guess_frame_rate(input, stream, const_cast<AVFrame*>(frame));
    // The frame rate is added only when the guess is non-zero and the first part fitted, because
    // `n` past the buffer end would make the offset invalid.
    if (fr.num && fr.den && n > 0 && n < static_cast<int>(sizeof args))
        std::snprintf(args + n, sizeof args - n, ":frame_rate=%d/%d", fr.num, fr.den);
    int ret = graph.AddSource("buffer", args);
    if (ret < 0) return ret;
    // Only a hardware frame needs the frames context (the decoder's pool, which the frame carries);
    // a software frame after a fallback must not bring one.
    if (hardwareFrames && frame->hw_frames_ctx) {
        ret = graph.SetSourceHardwareFrames(frame->hw_frames_ctx);
        if (ret < 0) return ret;
    }
    ret = graph.AddSink("buffersink");
    if (ret < 0) return ret;
    // The list ends at AV_PIX_FMT_NONE, and the search reaches the buffersink's own options
    // through the filter's children.
    return av_opt_set_int_list(graph.Sink(), "pix_fmts", formats.data(), AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
}

}  // namespace

std::string HardwareDownloadChain(AVPixelFormat format, AVPixelFormat software)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    // Unknown formats and software formats both give an empty string, which callers treat as
    // needing no download step.
    if (!desc || !(desc->flags & AV_PIX_FMT_FLAG_HWACCEL)) return {};
    const char* softwareName = av_get_pix_fmt_name(software);
    char chain[64];
    std::snprintf(chain, sizeof chain, "format=%s,hwdownload,format=%s", desc->name,
                  softwareName ? softwareName : "nv12");
    return chain;
}

std::string HardwareDownloadChain(const AVFrame& frame)
{
    AVPixelFormat software = AV_PIX_FMT_NV12;
    if (frame.hw_frames_ctx)
        software = reinterpret_cast<const AVHWFramesContext*>(frame.hw_frames_ctx->data)->sw_format;
    return HardwareDownloadChain(static_cast<AVPixelFormat>(frame.format), software);
}

double NormaliseRotation(double degrees)
{
    // This wraps into [-0.9, 359.1): 359.5 gives floor(0.99861 + 0.0025) = 1, so the result is
    // -0.5; -90 gives floor(-0.2475) = -1, so the result is 270.
    degrees -= 360 * std::floor(degrees / 360 + 0.0025);
    // Only angles more than 2 degrees from a multiple of 90, such as 45, log the warning; the
    // value is still returned unchanged.
    if (std::fabs(degrees - 90 * std::round(degrees / 90)) > 2)
        av_log(nullptr, AV_LOG_WARNING, "Odd rotation angle.\n");
    return degrees;
}

double StreamRotation(const AVStream* stream)
{
    double theta = 0;
    const uint8_t* matrix = stream ? av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr) : nullptr;
    // The display matrix gives a counter-clockwise angle, and the sign flip makes it the clockwise
    // turn to undo.
    if (matrix) theta = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    // A degenerate matrix yields NaN, which is treated as no rotation.
    if (std::isnan(theta)) theta = 0;
    return NormaliseRotation(theta);
}

HdrTransfer HdrTransferOf(int colorTrc)
{
    // Only these two transfers count as HDR; every other value, unspecified included, gives kNone.
    if (colorTrc == AVCOL_TRC_SMPTE2084) return HdrTransfer::kPq;
    if (colorTrc == AVCOL_TRC_ARIB_STD_B67) return HdrTransfer::kHlg;
    return HdrTransfer::kNone;
}

double HdrPeakNits(const AVStream* stream, const AVFrame* frame)
{
    if (stream) {
        size_t size = 0;
        const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, &size);
        // The size check keeps the cast from reading past short side data; the first positive
        // value wins, with the stream's MaxCLL first.
        if (data && size >= sizeof(AVContentLightMetadata)) {
            const auto* light = reinterpret_cast<const AVContentLightMetadata*>(data);
            if (light->MaxCLL > 0) return light->MaxCLL;
        }
        data = av_stream_get_side_data(stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, &size);
        if (data && size >= sizeof(AVMasteringDisplayMetadata)) {
            const auto* mastering = reinterpret_cast<const AVMasteringDisplayMetadata*>(data);
            if (mastering->has_luminance && av_q2d(mastering->max_luminance) > 0)
                return av_q2d(mastering->max_luminance);
        }
    }
    // The frame is consulted only when the stream has no usable value, in the same order of
    // content light before mastering luminance.
    if (frame) {
        if (const AVFrameSideData* sd = av_frame_get_side_data(frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL)) {
            const auto* light = reinterpret_cast<const AVContentLightMetadata*>(sd->data);
            if (light->MaxCLL > 0) return light->MaxCLL;
        }
        if (const AVFrameSideData* sd = av_frame_get_side_data(frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA)) {
            const auto* mastering = reinterpret_cast<const AVMasteringDisplayMetadata*>(sd->data);
            if (mastering->has_luminance && av_q2d(mastering->max_luminance) > 0)
                return av_q2d(mastering->max_luminance);
        }
    }
    return 0;
}

PictureSize ToneMapSize(int width, int height, AVRational sar, int shownWidth, int shownHeight)
{
    if (shownWidth <= 0 || shownHeight <= 0) {
        shownWidth = 1920;
        shownHeight = 1080;
    }
    // The shown width is the stored width times the pixel aspect; both sides shrink alike, so the
    // pixel aspect stays as it is.
    const double aspect = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
    // Example: 1440x1080 at 4/3 onto 1280x720 shows 1920 wide, so factor = min(1, 1280/1920,
    // 720/1080) = 0.667.
    const double factor = std::min({1.0, shownWidth / (width * aspect), static_cast<double>(shownHeight) / height});
    if (factor >= 1.0) return {width, height};
    // Sides round to the nearest even number, with 2 as the minimum; the example above gives
    // 960x720.
    const auto even = [](double side) { return std::max(2, 2 * static_cast<int>(std::lround(side / 2))); };
    return {even(width * factor), even(height * factor)};
}

std::string ToneMapChain(const AVFrame& frame, double peakNits, PictureSize size)
{
    // zimg finds no path from an unspecified colour space, and the picture would stop.
    std::string input;
    // These options only name the input when the frame leaves it unspecified; frames that state
    // their own values keep them.
    if (frame.color_primaries == AVCOL_PRI_UNSPECIFIED) input += ":pin=bt2020";
    if (frame.colorspace == AVCOL_SPC_UNSPECIFIED) input += ":min=bt2020nc";
    // Without metadata a 1000-nit grade is the common case; the filter's own guess for PQ (10,000
    // nits) would darken everything else.
    constexpr double kReferenceWhite = 100.0;
    constexpr double kDefaultPeak = 1000.0;
    // The peak is given in units of reference white: 1000 nits gives 10. Values outside 200 to
    // 10,000 nits are clamped first, so a MaxCLL of 50 becomes 2.
    const double peak = std::clamp(peakNits > 0 ? peakNits : kDefaultPeak, 200.0, 10000.0) / kReferenceWhite;
    // The float work costs per pixel, so the first step scales down before anything else (zimg
    // resizes in the source format, then converts); bilinear suffices for a downscale to the screen.
    // Mobius stays linear up to its knee, so reference white keeps almost all of its level and the
    // hue (the curve scales the three components alike). Both tonemap and zscale work in slices on
    // the graph's threads.
    char chain[320];
    // npl=100 maps linear 1.0 to 100 nits, matching the peak's unit. The float planar RGB format
    // is what tonemap works in, and the final zscale brings BT.709 transfer and matrix in limited
    // range.
    std::snprintf(chain, sizeof chain,
                  "zscale=w=%d:h=%d:f=bilinear:d=none%s:t=linear:npl=%g:p=bt709,format=gbrpf32le,"
                  "tonemap=tonemap=mobius:param=0.9:desat=0:peak=%g,zscale=t=bt709:m=bt709:r=tv:d=none,format=yuv420p",
                  size.width, size.height, input.c_str(), kReferenceWhite, peak);
    return chain;
}

std::string DeinterlaceChain(bool all)
{
    return all ? "bwdif=mode=send_field:parity=auto:deint=all" : "bwdif=mode=send_field:parity=auto:deint=interlaced";
}

bool IsInterlaced(const AVFrame* frame, const AVStream* stream)
{
    // The frame's flag decides first; without it the stream's field order counts, and an unknown
    // order counts as progressive.
    if (frame && frame->interlaced_frame) return true;
    if (!stream) return false;
    const AVFieldOrder order = stream->codecpar->field_order;
    return order != AV_FIELD_UNKNOWN && order != AV_FIELD_PROGRESSIVE;
}

std::optional<double> VideoSpeedFactor(float speed)
{
    if (IsNormalSpeed(speed)) return std::nullopt;
    // Speed 2 gives 0.5, so frames come twice as often; speed 0.1 gives 10, which is clamped to 4,
    // and any negative speed clamps to 0.25.
    return std::clamp(1.0 / speed, 0.25, 4.0);
}

int ConfigureVideoFilters(AVCodecContext* decoder, FilterGraph& graph, const char* chain, const AVFrame* frame,
                          const VideoFilterParams& params)
{
    int ret = AddSourceAndSink(graph, frame, params.input, params.stream, params.renderer, true);
    if (ret < 0) return ret;
    if (params.autoRotate) {
        ret = graph.AddRotation(StreamRotation(params.stream));
        if (ret < 0) return ret;
    }
    if (!params.hasAudio) {
        if (const auto factor = VideoSpeedFactor(params.speed)) {
            av_log(nullptr, AV_LOG_INFO, "changing the video playback speed to : %f(1/%f)\n", params.speed, *factor);
            char args[64];
            // Timestamps are rebuilt from the frame index as factor * N / FRAME_RATE in time-base
            // units, discarding the source timestamps.
            std::snprintf(args, sizeof args, "%f*N/FRAME_RATE/TB", *factor);
            ret = graph.InsertFilter("setpts", args);
            if (ret < 0) return ret;
        }
    }
    if (params.effects) {
        char args[128];
        std::snprintf(args, sizeof args, "contrast=%f:brightness=%f:saturation=%f", params.contrast, params.brightness,
                      params.saturation);
        ret = graph.InsertFilter("eq", args);
        if (ret < 0) return ret;
    }
    // Before the effects and the rotation, after the download of hardware frames (the chain).
    std::string full = chain ? chain : "";
    // The deinterlacer is appended after the hardware download, so it works on software frames.
    if (params.deinterlace)
        full = full.empty() ? DeinterlaceChain(params.deinterlaceAll)
                            : full + "," + DeinterlaceChain(params.deinterlaceAll);
    if (params.toneMap && HdrTransferOf(frame->color_trc) != HdrTransfer::kNone) {
        // The rotation comes later, so a quarter turn swaps the sides the screen allows.
        const double rotation = params.autoRotate ? StreamRotation(params.stream) : 0;
        // Angles within 1 degree of 90 or 270 count. For a 1080x1920 picture turned 90 degrees
        // onto a 1920x1080 screen, the swapped limits keep it at 1080x1920 instead of shrinking it
        // to 608x1080.
        const bool quarterTurn = std::fabs(rotation - 90) < 1 || std::fabs(rotation - 270) < 1;
        const PictureSize size = ToneMapSize(frame->width, frame->height, frame->sample_aspect_ratio,
                                             quarterTurn ? params.shownHeight : params.shownWidth,
                                             quarterTurn ? params.shownWidth : params.shownHeight);
        const std::string toneMap = ToneMapChain(*frame, params.hdrPeakNits, size);
        full = full.empty() ? toneMap : full + "," + toneMap;
    }
    // An empty chain is passed as null, so the source links straight to the head.
    return graph.Configure(decoder, full.empty() ? nullptr : full.c_str(), graph.Source(), graph.Head());
}

int ConfigureThumbnailFilters(AVCodecContext* decoder, FilterGraph& graph, const AVFrame* frame,
                              const ThumbnailFilterParams& params, int threads)
{
    // A failed reset is reported as out of memory, and the thread count is set before any filter
    // is created.
    if (!graph.Reset()) return AVERROR(ENOMEM);
    graph.Graph()->nb_threads = threads;
    int ret = AddSourceAndSink(graph, frame, params.input, params.stream, params.renderer, params.hardwareDecoding);
    if (ret < 0) return ret;
    ret = graph.AddRotation(StreamRotation(params.stream));
    if (ret < 0) return ret;
    // A height of -1 keeps the picture's aspect at a width of 480.
    ret = graph.InsertFilter("scale", "480:-1");
    if (ret < 0) return ret;
    // This is empty for a software frame, including one from a hardware decoder that fell back.
    const std::string chain = HardwareDownloadChain(*frame);
    return graph.Configure(decoder, chain.empty() ? nullptr : chain.c_str(), graph.Source(), graph.Head());
}

}  // namespace MediaPlayer
