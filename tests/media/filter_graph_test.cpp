// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <SDL_render.h>
#include <gtest/gtest.h>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include "media/audio_filters.h"
#include "media/filter_graph.h"
#include "media/video_filters.h"
#include "support/test_support.h"

namespace {

using MediaPlayer::FilterGraph;

struct FrameDeleter {
    // av_frame_free takes the address of a pointer, so the deleter frees its own copy.
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Opens a fixture and decodes its first video frame.
struct DecodedInput {
    AVFormatContext* input = nullptr;
    AVCodecContext* decoder = nullptr;
    AVStream* stream = nullptr;
    FramePtr frame{av_frame_alloc()};

    // Any failure returns early and leaves the object with ok() false.
    explicit DecodedInput(const std::string& path)
    {
        if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return;
        avformat_find_stream_info(input, nullptr);
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (index < 0) return;
        stream = input->streams[index];
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, stream->codecpar);
        if (avcodec_open2(decoder, codec, nullptr) < 0) return;
        AVPacket* pkt = av_packet_alloc();
        while (av_read_frame(input, pkt) >= 0) {
            // Packets from other streams are skipped. The loop stops at the first frame decoded,
            // which for a decoder with delay comes only after several packets have been sent.
            const bool mine = pkt->stream_index == index;
            if (mine) avcodec_send_packet(decoder, pkt);
            av_packet_unref(pkt);
            if (mine && avcodec_receive_frame(decoder, frame.get()) == 0) break;
        }
        av_packet_free(&pkt);
    }
    ~DecodedInput()
    {
        avcodec_free_context(&decoder);
        avformat_close_input(&input);
    }
    // The frame width is above zero only once a frame has been received.
    bool ok() const { return decoder && frame->width > 0; }
};

SDL_RendererInfo RendererWith(std::initializer_list<uint32_t> formats)
{
    SDL_RendererInfo info{};
    for (uint32_t f : formats) info.texture_formats[info.num_texture_formats++] = f;
    return info;
}

// Names of the filters from the first one after the source to the sink.
std::vector<std::string> ChainFromHead(const FilterGraph& g)
{
    std::vector<std::string> names;
    for (AVFilterContext* f = g.Head(); f;) {
        names.push_back(f->filter->name);
        f = f->nb_outputs && f->outputs[0] ? f->outputs[0]->dst : nullptr;
    }
    return names;
}

TEST(FilterGraph, RotationAnglesGiveTheirFilters)
{
    struct Row {
        double theta;
        std::vector<std::string> chain;  // from head to sink
        std::string rotateArg;
    } rows[] = {
        {90, {"transpose", "buffersink"}, ""},
        {89.5, {"transpose", "buffersink"}, ""},
        {270, {"transpose", "buffersink"}, ""},
        {180, {"vflip", "hflip", "buffersink"}, ""},
        {45, {"rotate", "buffersink"}, "45.000000*PI/180"},
        {358, {"rotate", "buffersink"}, "358.000000*PI/180"},
        {0.8, {"buffersink"}, ""},
    };
    // Each angle gets a fresh graph. The sink is added first, and the rotation filters are
    // inserted ahead of it and become the head.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.theta);
        FilterGraph g;
        ASSERT_TRUE(g.Reset());
        ASSERT_GE(g.AddSink("buffersink"), 0);
        ASSERT_GE(g.AddRotation(r.theta), 0);
        EXPECT_EQ(ChainFromHead(g), r.chain);
        if (!r.rotateArg.empty()) {
            uint8_t* angle = nullptr;
            // av_opt_get returns an allocated string, which av_free releases below.
            ASSERT_GE(av_opt_get(g.Head()->priv, "angle", 0, &angle), 0);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(angle)), r.rotateArg);
            av_free(angle);
        }
    }
}

TEST(FilterGraph, DisplayMatrixAnglesNormalise)
{
    // The angles map as follows: -90 becomes 270 and 720 becomes 0, while 359.5 becomes -0.5
    // rather than staying near 360.
    EXPECT_DOUBLE_EQ(MediaPlayer::NormaliseRotation(90), 90);    // matrix says -90
    EXPECT_DOUBLE_EQ(MediaPlayer::NormaliseRotation(-90), 270);  // matrix says 90
    EXPECT_DOUBLE_EQ(MediaPlayer::NormaliseRotation(359.5), -0.5);
    EXPECT_DOUBLE_EQ(MediaPlayer::NormaliseRotation(358), 358);
    EXPECT_DOUBLE_EQ(MediaPlayer::NormaliseRotation(-180), 180);
    EXPECT_DOUBLE_EQ(MediaPlayer::NormaliseRotation(720), 0);
}

TEST(FilterGraph, InstanceNamesArePrefixedAndAFailedInsertKeepsTheHead)
{
    FilterGraph g;
    ASSERT_TRUE(g.Reset());
    ASSERT_GE(g.AddSource("buffer", "video_size=16x16:pix_fmt=0:time_base=1/25:pixel_aspect=1/1"), 0);
    ASSERT_GE(g.AddSink("buffersink"), 0);
    ASSERT_GE(g.InsertFilter("eq", "contrast=1.5"), 0);
    AVFilterContext* head = g.Head();
    // Both an unknown filter and bad options must fail without replacing the head inserted
    // earlier.
    EXPECT_LT(g.InsertFilter("no_such_filter"), 0);
    EXPECT_LT(g.InsertFilter("scale", "w=bogus=1"), 0);
    EXPECT_EQ(g.Head(), head);
    EXPECT_STREQ(g.Source()->name, "plm_buffer");
    EXPECT_STREQ(g.Sink()->name, "plm_buffersink");
    EXPECT_STREQ(g.Head()->name, "plm_eq");
    // Linking the source to the head must still succeed after the failed inserts.
    ASSERT_GE(g.Configure(nullptr, nullptr, g.Source(), g.Head()), 0);
}

TEST(FilterGraph, HardwareFramesGetADownloadChain)
{
    EXPECT_EQ(MediaPlayer::HardwareDownloadChain(AV_PIX_FMT_D3D11), "format=d3d11,hwdownload,format=nv12");
    EXPECT_EQ(MediaPlayer::HardwareDownloadChain(AV_PIX_FMT_VAAPI), "format=vaapi,hwdownload,format=nv12");
    EXPECT_EQ(MediaPlayer::HardwareDownloadChain(AV_PIX_FMT_YUV420P), "");
    // 10-bit and 4:4:4 surfaces download in their own format (CUDA and QSV cannot give NV12).
    EXPECT_EQ(MediaPlayer::HardwareDownloadChain(AV_PIX_FMT_CUDA, AV_PIX_FMT_P010LE),
              "format=cuda,hwdownload,format=p010le");
    EXPECT_EQ(MediaPlayer::HardwareDownloadChain(AV_PIX_FMT_QSV, AV_PIX_FMT_YUV444P),
              "format=qsv,hwdownload,format=yuv444p");
    AVFrame* software = av_frame_alloc();
    software->format = AV_PIX_FMT_YUV420P;
    EXPECT_EQ(MediaPlayer::HardwareDownloadChain(*software), "");
    av_frame_free(&software);
}

TEST(FilterGraph, SpeedChains)
{
    // Each atempo stage here stays at 0.5 or above, so 0.25 becomes two 0.5 stages. 1.0 and the
    // out-of-range 5.0 give no chain at all.
    EXPECT_EQ(MediaPlayer::AudioSpeedChain(0.25f), "atempo=0.500000,atempo=0.500000");
    EXPECT_EQ(MediaPlayer::AudioSpeedChain(2.0f), "atempo=2.000000");
    EXPECT_EQ(MediaPlayer::AudioSpeedChain(0.5f), "atempo=0.500000");
    EXPECT_EQ(MediaPlayer::AudioSpeedChain(1.0f), "");
    EXPECT_EQ(MediaPlayer::AudioSpeedChain(5.0f), "");
    // The factor is 1/speed, and 5 gives the same 0.25 as 4. Speed 1 gives no factor.
    EXPECT_DOUBLE_EQ(MediaPlayer::VideoSpeedFactor(4.0f).value(), 0.25);
    EXPECT_DOUBLE_EQ(MediaPlayer::VideoSpeedFactor(0.25f).value(), 4.0);
    EXPECT_DOUBLE_EQ(MediaPlayer::VideoSpeedFactor(5.0f).value(), 0.25);
    EXPECT_FALSE(MediaPlayer::VideoSpeedFactor(1.0f).has_value());
}

// Runs the first frame through a freshly built video graph.
FramePtr FilterFirstFrame(DecodedInput& in, FilterGraph& g, MediaPlayer::VideoFilterParams p,
                          const SDL_RendererInfo& renderer)
{
    // p is taken by value, so setting the input, stream and renderer here leaves the caller's
    // parameters untouched.
    p.input = in.input;
    p.stream = in.stream;
    p.renderer = &renderer;
    EXPECT_TRUE(g.Reset());
    EXPECT_GE(MediaPlayer::ConfigureVideoFilters(in.decoder, g, nullptr, in.frame.get(), p), 0);
    // A clone is pushed, so in.frame stays intact for the next call on the same input.
    FramePtr copy(av_frame_clone(in.frame.get())), out(av_frame_alloc());
    EXPECT_GE(g.PushFrame(copy.get()), 0);
    EXPECT_GE(g.PullFrame(out.get()), 0);
    return out;
}

TEST(VideoFilters, RotatedFixtureComesOutRotatedOnlyWithAutoRotate)
{
    DecodedInput in(pelmora_test::Fixture("rotated.mp4"));
    ASSERT_TRUE(in.ok());
    // The test accepts 90 or 270, and both are checked below with their own pixel mappings.
    const double theta = MediaPlayer::StreamRotation(in.stream);
    ASSERT_TRUE(theta == 90 || theta == 270) << theta;
    const SDL_RendererInfo renderer = RendererWith({SDL_PIXELFORMAT_IYUV});
    FilterGraph g;
    MediaPlayer::VideoFilterParams p;
    p.autoRotate = false;
    FramePtr plain = FilterFirstFrame(in, g, p, renderer);
    EXPECT_EQ(plain->width, 160);
    EXPECT_EQ(plain->height, 90);
    p.autoRotate = true;
    FramePtr turned = FilterFirstFrame(in, g, p, renderer);
    ASSERT_EQ(turned->width, 90);
    ASSERT_EQ(turned->height, 160);
    EXPECT_EQ(turned->format, AV_PIX_FMT_YUV420P);
    // Clockwise, output (x, y) shows input (y, H - 1 - x); counter-clockwise, input (W - 1 - y, x).
    for (auto [x, y] : {std::pair{0, 0}, std::pair{10, 100}, std::pair{89, 159}, std::pair{45, 3}}) {
        // With a 160x90 input: at theta 90, output (0, 0) reads input (0, 89); at 270, it reads
        // input (159, 0).
        const int sx = theta == 90 ? y : 159 - y, sy = theta == 90 ? 89 - x : x;
        EXPECT_EQ(turned->data[0][y * turned->linesize[0] + x], plain->data[0][sy * plain->linesize[0] + sx])
            << x << "," << y;
    }
    EXPECT_STREQ(g.Head()->name, "plm_transpose");
}

// Mean of a plane, or its mean distance from `centre` when one is given.
double MeanPlane(const AVFrame* f, int plane, int w, int h, int centre = -1)
{
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = f->data[plane][y * f->linesize[plane] + x];
            sum += centre < 0 ? v : std::abs(v - centre);
        }
    // Divides by the area passed in, which for the chroma planes is the 4:2:0 half size.
    return sum / (w * h);
}

TEST(VideoFilters, EffectsChangeLumaAndChroma)
{
    DecodedInput in(pelmora_test::Fixture("bars.mp4"));
    ASSERT_TRUE(in.ok());
    const SDL_RendererInfo renderer = RendererWith({SDL_PIXELFORMAT_IYUV});
    FilterGraph g;
    MediaPlayer::VideoFilterParams p;
    FramePtr base = FilterFirstFrame(in, g, p, renderer);
    const int w = base->width, h = base->height;
    p.effects = true;
    p.brightness = 0.3;
    FramePtr bright = FilterFirstFrame(in, g, p, renderer);
    EXPECT_STREQ(g.Head()->name, "plm_eq");
    // A brightness of 0.3 must lift the mean luma by more than 40 levels.
    EXPECT_GT(MeanPlane(bright.get(), 0, w, h), MeanPlane(base.get(), 0, w, h) + 40);
    p.brightness = 0.0;
    p.saturation = 0.0;
    FramePtr grey = FilterFirstFrame(in, g, p, renderer);
    // Saturation 0 puts chroma at the neutral 128, while the coloured bars sit well away from it.
    for (int plane : {1, 2}) {
        EXPECT_LT(MeanPlane(grey.get(), plane, w / 2, h / 2, 128), 1.5);
        EXPECT_GT(MeanPlane(base.get(), plane, w / 2, h / 2, 128), 20);
    }
}

TEST(VideoFilters, SinkGivesOnlyTheRendererFormatsAndSpeedRescalesVideoWithoutAudio)
{
    DecodedInput in(pelmora_test::Fixture("small.mp4"));
    ASSERT_TRUE(in.ok());
    const SDL_RendererInfo renderer = RendererWith({SDL_PIXELFORMAT_NV12, SDL_PIXELFORMAT_ARGB8888});
    FilterGraph g;
    MediaPlayer::VideoFilterParams p;
    p.speed = 4.0f;
    FramePtr out = FilterFirstFrame(in, g, p, renderer);
    // SDL's ARGB8888 packed on a little-endian machine is B, G, R, A in memory, which FFmpeg calls
    // BGRA.
    EXPECT_EQ(out->format, AV_PIX_FMT_BGRA);
    EXPECT_NE(std::string(g.Head()->filter->name), "setpts");  // audio present: video tempo unchanged
    p.hasAudio = false;
    out = FilterFirstFrame(in, g, p, renderer);
    ASSERT_STREQ(g.Head()->name, "plm_setpts");
    uint8_t* expr = nullptr;
    ASSERT_GE(av_opt_get(g.Head()->priv, "expr", 0, &expr), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(expr), "0.250000*N/FRAME_RATE/TB");
    av_free(expr);
    // The cross-multiplication accepts any fraction equal to 25, such as 50/2.
    EXPECT_EQ(g.SinkFrameRate().num * 1, 25 * g.SinkFrameRate().den);
}

// The tone-mapping's float work costs per pixel: a picture larger than the screen is converted at the
// screen's size, aspect and pixel aspect kept, never enlarged.
TEST(VideoFilters, ToneMapSizeFitsTheScreen)
{
    struct Case {
        int width, height;
        AVRational sar;
        int shownWidth, shownHeight;
        int expectWidth, expectHeight;
    };
    // Example: 4096x2160 into 1920x1080 is limited by width, so 2160 * 1920 / 4096 = 1012.5, kept
    // even as 1012. Example: 1440x1080 at 4/3 pixel aspect is shown 1920 wide; in 1280x720 the
    // height limits it, at 720/1080 of the size, giving 960x720.
    const Case cases[] = {
        {3840, 2160, {1, 1}, 0, 0, 1920, 1080},        // screen unknown
        {3840, 2160, {1, 1}, 2560, 1440, 2560, 1440},  // a larger screen
        {3840, 2160, {0, 1}, 3840, 2160, 3840, 2160},  // fits already; unknown pixel aspect
        {1920, 1080, {1, 1}, 3840, 2160, 1920, 1080},  // never enlarged
        {3840, 1600, {1, 1}, 1920, 1080, 1920, 800},   // scope: the width decides
        {4096, 2160, {1, 1}, 1920, 1080, 1920, 1012},  // even sides
        {1440, 1080, {4, 3}, 1280, 720, 960, 720},     // anamorphic: shown 1920 wide
    };
    for (const Case& c : cases) {
        const auto size = MediaPlayer::ToneMapSize(c.width, c.height, c.sar, c.shownWidth, c.shownHeight);
        EXPECT_EQ(size.width, c.expectWidth) << c.width << "x" << c.height << " in " << c.shownWidth;
        EXPECT_EQ(size.height, c.expectHeight) << c.width << "x" << c.height << " in " << c.shownWidth;
    }
}

// An HDR picture comes out at the screen's size with reference white still white; an SDR picture keeps
// its size with the same screen (nothing changes for it).
TEST(VideoFilters, ToneMappingWorksAtTheScreenSizeAndLeavesSdrAlone)
{
    const SDL_RendererInfo renderer = RendererWith({SDL_PIXELFORMAT_IYUV});
    MediaPlayer::VideoFilterParams p;
    p.toneMap = true;
    p.shownWidth = 80;
    p.shownHeight = 45;
    FilterGraph g;
    DecodedInput hdr(pelmora_test::Fixture("hdr_pq.mkv"));
    ASSERT_TRUE(hdr.ok());
    ASSERT_EQ(hdr.frame->width, 160);
    FramePtr out = FilterFirstFrame(hdr, g, p, renderer);
    EXPECT_EQ(out->width, 80);
    // The size is fitted to the 80x45 screen, and the height comes out even: 46, not 45.
    EXPECT_EQ(out->height, 46);
    const int white = out->data[0][out->height / 2 * out->linesize[0] + out->width / 4];
    // Maps limited-range luma 16..235 to 0..255. Y = 235 gives 255, so 245 means near white.
    EXPECT_GE((white - 16) * 255.0 / 219.0, 245);
    DecodedInput sdr(pelmora_test::Fixture("small.mp4"));
    ASSERT_TRUE(sdr.ok());
    FramePtr same = FilterFirstFrame(sdr, g, p, renderer);
    EXPECT_EQ(same->width, sdr.frame->width);
    EXPECT_EQ(same->height, sdr.frame->height);
}

// Guards against a PQ picture without primaries or matrix stopping the video (zimg finds no path from
// an unspecified colour space): they are taken as BT.2020's.
TEST(VideoFilters, ToneMappingTakesAnUnspecifiedColourSpaceAsBt2020)
{
    const SDL_RendererInfo renderer = RendererWith({SDL_PIXELFORMAT_IYUV});
    MediaPlayer::VideoFilterParams p;
    p.toneMap = true;
    DecodedInput hdr(pelmora_test::Fixture("hdr_pq.mkv"));
    ASSERT_TRUE(hdr.ok());
    hdr.frame->color_primaries = AVCOL_PRI_UNSPECIFIED;
    hdr.frame->colorspace = AVCOL_SPC_UNSPECIFIED;
    FilterGraph g;
    FramePtr out = FilterFirstFrame(hdr, g, p, renderer);
    // No screen size is given here, and the picture is smaller than the 1920x1080 fallback, so it
    // keeps its width of 160.
    ASSERT_EQ(out->width, 160);
    const int white = out->data[0][out->height / 2 * out->linesize[0] + out->width / 4];
    EXPECT_GE((white - 16) * 255.0 / 219.0, 245);
}

TEST(VideoFilters, ThumbnailGraphScalesTo480Wide)
{
    DecodedInput in(pelmora_test::Fixture("small.mp4"));
    ASSERT_TRUE(in.ok());
    const SDL_RendererInfo renderer = RendererWith({SDL_PIXELFORMAT_IYUV});
    FilterGraph g;
    MediaPlayer::ThumbnailFilterParams p{in.input, in.stream, &renderer, false};
    ASSERT_GE(MediaPlayer::ConfigureThumbnailFilters(in.decoder, g, in.frame.get(), p, 0), 0);
    FramePtr copy(av_frame_clone(in.frame.get())), out(av_frame_alloc());
    ASSERT_GE(g.PushFrame(copy.get()), 0);
    ASSERT_GE(g.PullFrame(out.get()), 0);
    EXPECT_EQ(out->width, 480);
    // The height of 360 follows the source's aspect at a width of 480.
    EXPECT_EQ(out->height, 360);
}

// A sine at `freq` Hz in float planar frames of 1024 samples.
std::vector<FramePtr> Sine(int rate, double seconds, double freq)
{
    std::vector<FramePtr> frames;
    const int total = static_cast<int>(rate * seconds);
    for (int start = 0; start < total; start += 1024) {
        FramePtr f(av_frame_alloc());
        f->format = AV_SAMPLE_FMT_FLTP;
        f->sample_rate = rate;
        av_channel_layout_default(&f->ch_layout, 1);
        f->nb_samples = std::min(1024, total - start);
        // pts counts samples, and the last frame holds only what remains of the total.
        f->pts = start;
        av_frame_get_buffer(f.get(), 0);
        auto* s = reinterpret_cast<float*>(f->data[0]);
        for (int i = 0; i < f->nb_samples; ++i) s[i] = 0.5f * std::sin(2 * M_PI * freq * (start + i) / rate);
        frames.push_back(std::move(f));
    }
    return frames;
}

struct AudioRun {
    int samples = 0;
    int crossings = 0;  // upward zero crossings of channel 0
    int rate = 0, channels = 0, format = -1;
};

AudioRun RunAudio(FilterGraph& g, std::vector<FramePtr> frames)
{
    AudioRun run;
    for (auto& f : frames) EXPECT_GE(g.PushFrame(f.get()), 0);
    // A null push marks end of stream, so filters such as atempo flush the samples they hold. The
    // pull loop then ends on the end-of-file error.
    EXPECT_GE(g.PushFrame(nullptr), 0);
    FramePtr out(av_frame_alloc());
    float prev = 0;
    while (g.PullFrame(out.get()) >= 0) {
        run.rate = out->sample_rate;
        run.channels = out->ch_layout.nb_channels;
        run.format = out->format;
        for (int i = 0; i < out->nb_samples; ++i) {
            // Only channel 0 of packed formats is read, stepping by the channel count.
            const float v = out->format == AV_SAMPLE_FMT_S16
                                ? reinterpret_cast<int16_t*>(out->data[0])[i * run.channels] / 32768.0f
                                : reinterpret_cast<float*>(out->data[0])[i * run.channels];
            if (prev < 0 && v >= 0) ++run.crossings;
            prev = v;
        }
        run.samples += out->nb_samples;
        av_frame_unref(out.get());
    }
    return run;
}

TEST(AudioFilters, AtempoHalvesTheDurationAndKeepsThePitch)
{
    MediaPlayer::AudioFilterParams p;
    p.source = {48000, AV_SAMPLE_FMT_FLTP, 1, AV_CH_LAYOUT_MONO};
    FilterGraph g;
    const std::string chain = MediaPlayer::AudioSpeedChain(2.0f);
    ASSERT_GE(MediaPlayer::ConfigureAudioFilters(nullptr, g, chain.c_str(), p), 0);
    EXPECT_STREQ(g.Source()->name, "plm_abuffer");
    EXPECT_STREQ(g.Sink()->name, "plm_abuffersink");
    AudioRun run = RunAudio(g, Sine(48000, 2.0, 440));
    // 2 s in at 2x gives about 48000 samples. The 3% margin allows for atempo's edges.
    EXPECT_NEAR(run.samples, 48000, 48000 * 0.03);  // 2 s of input in 1 s
    EXPECT_NEAR(run.crossings, 440, 15);            // still 440 Hz
    // The unforced output is packed float, even though the input was planar.
    EXPECT_EQ(run.format, AV_SAMPLE_FMT_FLT);
}

TEST(AudioFilters, ForcedOutputMatchesTheDevice)
{
    MediaPlayer::AudioFilterParams p;
    p.source = {48000, AV_SAMPLE_FMT_FLTP, 1, AV_CH_LAYOUT_MONO};
    p.device = {44100, AV_SAMPLE_FMT_S16, 2, AV_CH_LAYOUT_STEREO};
    p.forceOutputFormat = true;
    FilterGraph g;
    ASSERT_GE(MediaPlayer::ConfigureAudioFilters(nullptr, g, nullptr, p), 0);
    AudioRun run = RunAudio(g, Sine(48000, 1.0, 440));
    EXPECT_EQ(run.rate, 44100);
    EXPECT_EQ(run.channels, 2);
    // One second at 44100 Hz, with a margin for the resampler's delay.
    EXPECT_NEAR(run.samples, 44100, 200);
    EXPECT_NEAR(run.crossings, 440, 5);
}

TEST(AudioFilters, UnforcedOutputKeepsChannelsAndRate)
{
    MediaPlayer::AudioFilterParams p;
    p.source = {22050, AV_SAMPLE_FMT_S16P, 6, AV_CH_LAYOUT_5POINT1};
    FilterGraph g;
    ASSERT_GE(MediaPlayer::ConfigureAudioFilters(nullptr, g, nullptr, p), 0);
    FramePtr f(av_frame_alloc());
    f->format = AV_SAMPLE_FMT_S16P;
    f->sample_rate = 22050;
    av_channel_layout_from_mask(&f->ch_layout, AV_CH_LAYOUT_5POINT1);
    f->nb_samples = 256;
    ASSERT_GE(av_frame_get_buffer(f.get(), 0), 0);
    ASSERT_GE(g.PushFrame(f.get()), 0);
    FramePtr out(av_frame_alloc());
    ASSERT_GE(g.PullFrame(out.get()), 0);
    EXPECT_EQ(out->sample_rate, 22050);
    EXPECT_EQ(out->ch_layout.nb_channels, 6);
    EXPECT_TRUE(out->format == AV_SAMPLE_FMT_S16 || out->format == AV_SAMPLE_FMT_FLT);
    // Without a null push there is no end of stream, so the graph has nothing more until new input
    // arrives.
    EXPECT_EQ(g.PullFrame(out.get()), AVERROR(EAGAIN));
}

}  // namespace
