// SPDX-License-Identifier: GPL-3.0-or-later
// pelmora-probe thumbnail FILE SECONDS OUT.png: the seek-bar preview picture of FILE at SECONDS, as
// the player makes it; pelmora-probe thumbnail-times: how long each preview takes, for benchmarks.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
#include <SDL.h>

#include "engine/thumbnail_maker.h"
#include "media/pixel_format_table.h"
#include "media/sws_convert_ctx.h"
#include "probe_command.h"

namespace {

// Builds a software renderer on a 16x16 ARGB8888 surface only to copy its SDL_RendererInfo. Both
// objects are destroyed before the constructor returns, and ok is false if any step failed.
struct RendererInfo {
    // The preview's pictures come out in the texture formats of SDL's software renderer.
    RendererInfo()
    {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        ok = renderer && SDL_GetRendererInfo(renderer, &info) == 0;
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    SDL_RendererInfo info{};
    bool ok = false;
};

// Accepts only text that strtod consumes completely and that is not negative. For example, "12.5"
// gives 12.5, while "12s" and "-1" fail.
bool ParseSeconds(const std::string& text, double* seconds)
{
    char* end = nullptr;
    *seconds = std::strtod(text.c_str(), &end);
    // The end != start test rejects text in which strtod found no number at all.
    return end && *end == '\0' && end != text.c_str() && *seconds >= 0;
}

// Opens the maker on the file's main video stream.
bool OpenMaker(MediaPlayer::ThumbnailMaker& maker, const std::string& path, const SDL_RendererInfo& info)
{
    // The file is probed here only to choose the main video stream. It is closed again before
    // maker.Open is given the path.
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return false;
    int stream = -1;
    if (avformat_find_stream_info(fmt, nullptr) >= 0)
        stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    avformat_close_input(&fmt);
    // The renderer info is set before Open, so the maker knows which texture formats its pictures
    // must come in.
    maker.SetRendererInfo(info);
    // If probing failed or there is no video stream, av_find_best_stream leaves a negative index
    // and Open is never called.
    return stream >= 0 && maker.Open(path, stream);
}

// Converts the frame to RGB24 with swscale, encodes it as a single PNG packet and writes that
// packet to out. The unique_ptrs free the encoder, frame and packet on every return path.
bool WritePng(const AVFrame* frame, const std::string& out)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> encoder(
        codec ? avcodec_alloc_context3(codec) : nullptr, [](AVCodecContext* c) { avcodec_free_context(&c); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> rgb(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    if (!encoder || !rgb || !packet) return false;
    rgb->format = AV_PIX_FMT_RGB24;
    rgb->width = frame->width;
    rgb->height = frame->height;
    // An alignment of 0 lets libavutil choose the buffer alignment for the RGB planes.
    if (av_frame_get_buffer(rgb.get(), 0) < 0) return false;
    // The picture's own matrix and range, as the preview window shows it.
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const MediaPlayer::YuvMatrix matrix =
        MediaPlayer::YuvMatrixFor(format, frame->color_range, frame->colorspace, frame->height);
    MediaPlayer::SwsConvertCtx sws;
    // A colorspace is set only for YUV input; RGB input is scaled without one. A Scale result of 0
    // or less means no rows came out, which counts as failure.
    if (!sws.Prepare(frame->width, frame->height, format, rgb->width, rgb->height, AV_PIX_FMT_RGB24, SWS_BICUBIC) ||
        (MediaPlayer::IsYuvFormat(format) && !sws.SetColorspace(matrix.swsColorspace, matrix.fullRange)) ||
        sws.Scale(frame->data, frame->linesize, 0, frame->height, rgb->data, rgb->linesize) <= 0)
        return false;
    encoder->width = rgb->width;
    encoder->height = rgb->height;
    encoder->pix_fmt = AV_PIX_FMT_RGB24;
    // A video encoder will not open without a time base; for a single picture any valid value
    // serves.
    encoder->time_base = AVRational{1, 25};
    // Sending nullptr after the frame flushes the encoder, so the one packet can be received at
    // once.
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0 || avcodec_send_frame(encoder.get(), rgb.get()) < 0 ||
        avcodec_send_frame(encoder.get(), nullptr) < 0 || avcodec_receive_packet(encoder.get(), packet.get()) < 0)
        return false;
    FILE* file = std::fopen(out.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(packet->data, 1, packet->size, file) == static_cast<size_t>(packet->size);
    // fclose is checked as well, because buffered data can still fail to reach the file when it is
    // closed.
    return std::fclose(file) == 0 && written;
}

// Exit codes: 2 for bad arguments; 1 when there is no maker, no picture, or the write fails; 0
// after printing the picture's WxH.
int RunThumbnail(const std::vector<std::string>& args)
{
    double seconds = 0;
    if (args.size() != 3 || !ParseSeconds(args[1], &seconds)) {
        std::fprintf(stderr, "usage: pelmora-probe thumbnail FILE SECONDS OUT.png\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    RendererInfo renderer;
    MediaPlayer::ThumbnailMaker maker;
    if (!renderer.ok || !OpenMaker(maker, args[0], renderer.info)) {
        std::fprintf(stderr, "pelmora-probe: no thumbnails for %s\n", args[0].c_str());
        return 1;
    }
    // Seconds become whole microseconds, truncated: 1.5 gives 1500000.
    if (!maker.MakeThumbnail(static_cast<int64_t>(seconds * 1e6))) {
        std::fprintf(stderr, "pelmora-probe: no picture at %s s\n", args[1].c_str());
        return 1;
    }
    // The frame belongs to the maker, so it is used only while the maker is in scope.
    const AVFrame* frame = maker.Frame();
    if (!WritePng(frame, args[2])) {
        std::fprintf(stderr, "pelmora-probe: cannot write %s\n", args[2].c_str());
        return 1;
    }
    std::printf("%dx%d\n", frame->width, frame->height);
    return 0;
}

// CPU time of the whole process, all threads, in milliseconds. For example, 2 s plus 500000000 ns
// gives 2500.0.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One line per time: seconds, milliseconds taken, frames decoded, "seek" or "forward", "ok" or
// "none", and the process's CPU milliseconds (on a loaded machine the wall time mostly waits).
int RunTimes(const std::vector<std::string>& args)
{
    std::vector<std::string> rest = args;
    bool seekAlways = false;
    // --seek-always is recognised only as the first argument.
    if (!rest.empty() && rest[0] == "--seek-always") {
        seekAlways = true;
        rest.erase(rest.begin());
    }
    if (rest.size() < 2) {
        std::fprintf(stderr, "usage: pelmora-probe thumbnail-times [--seek-always] FILE SECONDS...\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    RendererInfo renderer;
    MediaPlayer::ThumbnailMaker maker;
    maker.decode_forward = !seekAlways;
    // The open time covers the probe and maker.Open, but not the renderer query made above.
    const auto start = std::chrono::steady_clock::now();
    if (!renderer.ok || !OpenMaker(maker, rest[0], renderer.info)) {
        std::fprintf(stderr, "pelmora-probe: no thumbnails for %s\n", rest[0].c_str());
        return 1;
    }
    std::printf("open %.1f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    // Every time uses the same maker in the order given, so reordering SECONDS can change how each
    // preview is reached.
    for (size_t i = 1; i < rest.size(); ++i) {
        double seconds = 0;
        // A bad time ends the run with exit 2 after earlier lines have already been printed.
        if (!ParseSeconds(rest[i], &seconds)) return 2;
        const auto before = std::chrono::steady_clock::now();
        const double cpuBefore = CpuMs();
        const bool ok = maker.MakeThumbnail(static_cast<int64_t>(seconds * 1e6));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
        std::printf("%s %.1f %d %s %s %.1f\n", rest[i].c_str(), ms, maker.LastDecodedCount(),
                    maker.LastSeeked() ? "seek" : "forward", ok ? "ok" : "none", CpuMs() - cpuBefore);
    }
    return 0;
}

const ProbeCommandRegistrar thumbnail({"thumbnail", "FILE SECONDS OUT.png",
                                       "the seek-bar preview at SECONDS as PNG; prints its size, exit 1 without one",
                                       RunThumbnail});
const ProbeCommandRegistrar times(
    {"thumbnail-times", "[--seek-always] FILE SECONDS...",
     "time of each seek-bar preview: seconds, ms, frames decoded, seek or forward, ok, CPU ms", RunTimes});

}  // namespace
