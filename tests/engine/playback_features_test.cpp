// SPDX-License-Identifier: GPL-3.0-or-later
// The playback features: A-B loop, audio delay, deinterlacing, volume levelling, tone-mapping.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "engine_harness.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;

namespace {

// A queued picture as 8-bit planar 4:4:4 (no matrix change: the planes keep their meaning).
struct Planes {
    int width = 0, height = 0;
    std::vector<uint8_t> y, u, v;
    int Y(int x, int row) const { return y[static_cast<size_t>(row * width + x)]; }
    int U(int x, int row) const { return u[static_cast<size_t>(row * width + x)]; }
    int V(int x, int row) const { return v[static_cast<size_t>(row * width + x)]; }
};

Planes ToPlanes(const AVFrame* frame)
{
    Planes p;
    p.width = frame->width;
    p.height = frame->height;
    SwsContext* sws =
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                       frame->height, AV_PIX_FMT_YUV444P, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws) return p;
    uint8_t* data[4];
    int linesize[4];
    av_image_alloc(data, linesize, frame->width, frame->height, AV_PIX_FMT_YUV444P, 1);
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, data, linesize);
    const size_t n = static_cast<size_t>(frame->width) * frame->height;
    p.y.assign(data[0], data[0] + n);
    p.u.assign(data[1], data[1] + n);
    p.v.assign(data[2], data[2] + n);
    av_freep(&data[0]);
    sws_freeContext(sws);
    return p;
}

// Mean vertical second difference of the luma: weaving two fields of moving content doubles it.
double Combing(const Planes& p)
{
    double sum = 0;
    for (int row = 1; row + 1 < p.height; ++row)
        for (int x = 0; x < p.width; ++x) sum += std::abs(2 * p.Y(x, row) - p.Y(x, row - 1) - p.Y(x, row + 1));
    return sum / ((p.height - 2.0) * p.width);
}

class PlaybackFeaturesTest : public pelmora_test::EngineTest {};

// --- A-B loop ---

// The loop returns to A (the first picture after each return is A itself, not the key frame
// before it, even with accurate seeking off) and the position never runs far past B.
TEST_F(PlaybackFeaturesTest, AbLoopReturnsToAExactly)
{
    std::mutex mutex;  // guards pts
    std::vector<double> pts;
    EngineHarness h(sdl.window);
    h.engine->SetFrameObserver([&](int type, int, int, double t, const AVFrame*) {
        std::lock_guard lock(mutex);
        if (type == kTrackVideo) pts.push_back(t);
    });
    PelmoraOptions options;
    options.accurate_seek = false;
    options.ab_loop_start = 2.3;  // the key frames are at whole seconds
    options.ab_loop_end = 1.3;    // swapped
    ASSERT_TRUE(h.Start(Fixture("small.mp4"), options));
    EXPECT_DOUBLE_EQ(h.engine->AbLoopStart(), 1.3);
    EXPECT_DOUBLE_EQ(h.engine->AbLoopEnd(), 2.3);
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    double highest = 0;
    for (int i = 0; i < 45; ++i) {
        h.PlayFor(0.1);
        const double position = h.engine->Position();
        if (!std::isnan(position)) highest = std::max(highest, position);
    }
    EXPECT_LT(highest, 2.3 + 0.35);
    std::lock_guard lock(mutex);
    int returns = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        if (pts[i] >= pts[i - 1]) continue;
        ++returns;
        EXPECT_NEAR(pts[i], 1.3, 0.041) << "return " << returns;
    }
    EXPECT_GE(returns, 2);
    EXPECT_FALSE(h.Saw(kMsgEnded));
}

TEST_F(PlaybackFeaturesTest, AbLoopEndsEqualToStartAreIgnored)
{
    EngineHarness h(sdl.window);
    h.engine->SetAbLoop(1.0, 1.0);
    EXPECT_DOUBLE_EQ(h.engine->AbLoopStart(), 1.0);
    EXPECT_TRUE(std::isnan(h.engine->AbLoopEnd()));
    h.engine->SetAbLoop(NAN, 3.0);
    EXPECT_TRUE(std::isnan(h.engine->AbLoopStart()));
}

// A loop whose B lies past the end returns to A at the end instead of ending.
TEST_F(PlaybackFeaturesTest, AbLoopPastTheEndReturnsAtTheEnd)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.ab_loop_start = 3.0;
    options.ab_loop_end = 100.0;
    options.start_time = 3000000;
    ASSERT_TRUE(h.Start(Fixture("small.mp4"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(2.5);
    EXPECT_FALSE(h.Saw(kMsgEnded));
    const double position = h.engine->Position();
    EXPECT_TRUE(std::isnan(position) || (position >= 2.9 && position < 4.1)) << position;
}

// Paused, a seek past B lands on A (the loop's seek shows one picture and stays paused); at
// double speed the loop holds too.
TEST_F(PlaybackFeaturesTest, AbLoopHoldsWhilePausedAndAtAnotherSpeed)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.ab_loop_start = 1.2;
    options.ab_loop_end = 2.2;
    ASSERT_TRUE(h.Start(Fixture("small.mp4"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.3);
    h.engine->TogglePause();
    h.engine->SeekTo(3000000);
    h.PlayFor(1.0);
    EXPECT_TRUE(h.engine->Paused());
    EXPECT_NEAR(h.engine->VideoClock().Value(), 1.2, 0.05);

    h.engine->SetSpeed(2.0f);
    h.engine->TogglePause();
    double highest = 0;
    for (int i = 0; i < 20; ++i) {
        h.PlayFor(0.1);
        const double position = h.engine->Position();
        if (!std::isnan(position)) highest = std::max(highest, position);
    }
    EXPECT_GT(highest, 1.8);
    EXPECT_LT(highest, 2.2 + 0.45);
    EXPECT_FALSE(h.Saw(kMsgEnded));
}

// --- Audio delay ---

// Where the pictures stand against the sound handed to the device, after a second of playing.
double PictureMinusSound(SDL_Window* window, int64_t delay_ms, double* mean_av)
{
    EngineHarness h(window);
    PelmoraOptions options;
    options.audio_delay_ms = delay_ms;
    EXPECT_TRUE(h.Start(Fixture("small.mp4"), options));
    EXPECT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(1.2);
    double sum = 0;
    int n = 0;
    for (int i = 0; i < 10; ++i) {
        h.PlayFor(0.1);
        const double picture = h.engine->VideoClock().Value();
        if (std::isnan(picture)) continue;
        sum += picture - h.engine->Stats().audio_played;
        ++n;
    }
    PlaybackStats& stats = h.engine->Stats();
    *mean_av = stats.shown > 0 ? stats.av_diff_sum / stats.shown : 1.0;
    return n ? sum / n : NAN;
}

// The pictures run ahead of the sound by the delay (behind for a negative one), and the sync
// measures against that shifted target, so its offset stays small.
TEST_F(PlaybackFeaturesTest, AudioDelayShiftsThePicturesAgainstTheSound)
{
    double av_later = 0, av_earlier = 0;
    const double later = PictureMinusSound(sdl.window, 300, &av_later);
    const double earlier = PictureMinusSound(sdl.window, -300, &av_earlier);
    EXPECT_NEAR(later - earlier, 0.6, 0.12);
    EXPECT_LT(av_later, 0.08);
    EXPECT_LT(av_earlier, 0.08);
}

TEST_F(PlaybackFeaturesTest, AudioDelayIsKeptWithinTenSeconds)
{
    EngineHarness h(sdl.window);
    h.engine->SetAudioDelay(25000);
    EXPECT_EQ(h.engine->AudioDelay(), 10000);
    h.engine->SetAudioDelay(-25000);
    EXPECT_EQ(h.engine->AudioDelay(), -10000);
}

// --- Deinterlacing ---

struct InterlacedRun {
    int pictures = 0;
    double step = 0;     // median pts step
    double combing = 0;  // of a picture in the middle
};

InterlacedRun PlayInterlaced(SDL_Window* window, DeinterlaceMode mode)
{
    std::mutex mutex;  // guards run and pts
    InterlacedRun run;
    std::vector<double> pts;
    EngineHarness h(window);
    h.engine->SetFrameObserver([&](int type, int, int, double t, const AVFrame* frame) {
        std::lock_guard lock(mutex);
        if (type != kTrackVideo) return;
        pts.push_back(t);
        if (pts.size() == 20) run.combing = Combing(ToPlanes(frame));
    });
    PelmoraOptions options;
    options.deinterlace = mode;
    EXPECT_TRUE(h.Start(Fixture("interlaced.mkv"), options));
    EXPECT_TRUE(h.RunUntilMessage(kMsgEnded, 15));
    std::lock_guard lock(mutex);
    run.pictures = static_cast<int>(pts.size());
    std::vector<double> steps;
    for (size_t i = 1; i < pts.size(); ++i) steps.push_back(pts[i] - pts[i - 1]);
    if (!steps.empty()) {
        std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() / 2), steps.end());
        run.step = steps[steps.size() / 2];
    }
    return run;
}

// 2 s of 25 interlaced frames a second: 50 pictures a second without combing when deinterlaced
// (Auto, as the frames are marked), 25 woven ones with it off.
TEST_F(PlaybackFeaturesTest, InterlacedPicturesComeAtFieldRateWithoutCombing)
{
    const InterlacedRun off = PlayInterlaced(sdl.window, DeinterlaceMode::kOff);
    const InterlacedRun automatic = PlayInterlaced(sdl.window, DeinterlaceMode::kAuto);
    EXPECT_NEAR(off.step, 0.04, 0.002);
    EXPECT_NEAR(automatic.step, 0.02, 0.002);
    EXPECT_GE(automatic.pictures, 90);
    EXPECT_LE(off.pictures, 51);
    EXPECT_LT(automatic.combing, off.combing * 0.6) << off.combing;
}

// Progressive pictures pass Auto untouched: same count and rate as Off.
TEST_F(PlaybackFeaturesTest, ProgressivePicturesPassAutoUntouched)
{
    std::atomic<int> pictures{0};
    EngineHarness h(sdl.window);
    h.engine->SetFrameObserver([&](int type, int, int, double, const AVFrame*) {
        if (type == kTrackVideo) ++pictures;
    });
    ASSERT_TRUE(h.Start(Fixture("small.mp4")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgEnded, 15));
    EXPECT_LE(pictures.load(), 101);
    EXPECT_FALSE(pelmora_test::LogCapture::Contains("bwdif"));
}

// --- Volume levelling ---

struct Levels {
    double quiet_rms = 0;  // of the first part, full scale 1
    double loud_peak = 0;  // of the last part
    int clipped = 0;       // samples at full scale
};

Levels PlayQuietThenLoud(SDL_Window* window, bool normalize)
{
    std::mutex mutex;  // guards samples
    std::vector<int16_t> samples;
    EngineHarness h(window);
    h.engine->SetMixObserver([&](const uint8_t* data, int bytes) {
        std::lock_guard lock(mutex);
        const auto* s = reinterpret_cast<const int16_t*>(data);
        samples.insert(samples.end(), s, s + bytes / 2);
    });
    PelmoraOptions options;
    options.normalize_volume = normalize;
    EXPECT_TRUE(h.Start(Fixture("quiet_loud.wav"), options));
    EXPECT_TRUE(h.RunUntilMessage(kMsgEnded, 15));
    std::lock_guard lock(mutex);
    // Past the silence the device played before the sound, the tone's 2 s at the device's rate.
    const auto first = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
    const size_t start = static_cast<size_t>(first - samples.begin());
    const size_t per_second = static_cast<size_t>(h.engine->DeviceParams().freq) * 2;
    Levels levels;
    double sum = 0;
    size_t n = 0;
    for (size_t i = start + per_second / 2; i < start + per_second * 3 / 2 && i < samples.size(); ++i, ++n)
        sum += static_cast<double>(samples[i]) * samples[i];
    levels.quiet_rms = n ? std::sqrt(sum / static_cast<double>(n)) / 32768.0 : 0;
    for (size_t i = start + per_second * 5 / 2; i < start + per_second * 7 / 2 && i < samples.size(); ++i) {
        levels.loud_peak = std::max(levels.loud_peak, std::abs(samples[i]) / 32768.0);
        if (samples[i] >= 32767 || samples[i] <= -32767) ++levels.clipped;
    }
    return levels;
}

// The quiet part comes out far louder (tens of dB), the loud part held below full scale.
TEST_F(PlaybackFeaturesTest, NormalizeRaisesTheQuietPartWithoutClipping)
{
    const Levels plain = PlayQuietThenLoud(sdl.window, false);
    const Levels levelled = PlayQuietThenLoud(sdl.window, true);
    EXPECT_NEAR(plain.quiet_rms, 0.03 / std::sqrt(2.0), 0.005);
    EXPECT_GT(levelled.quiet_rms, plain.quiet_rms * 5);
    EXPECT_GT(levelled.loud_peak, 0.7);
    EXPECT_LT(levelled.loud_peak, 0.97);
    EXPECT_EQ(levelled.clipped, 0);
}

// --- Secondary subtitle ---

// Bright pixels (text on the black fixture) in the top and bottom thirds of the picture on screen.
std::pair<int, int> TextAtTopAndBottom(Pelmora* engine)
{
    AVFrame* picture = engine->GetPictureWithSubtitles();
    if (!picture) return {-1, -1};
    const Planes p = ToPlanes(picture);
    av_frame_free(&picture);
    int top = 0, bottom = 0;
    for (int row = 0; row < p.height; ++row)
        for (int x = 0; x < p.width; ++x) {
            if (p.Y(x, row) < 128) continue;
            if (row < p.height / 3) ++top;
            if (row >= p.height * 2 / 3) ++bottom;
        }
    return {top, bottom};
}

// The primary at the bottom and the secondary at the top in one picture, also after a seek; none
// at the top before the secondary is chosen and after it is set to none.
TEST_F(PlaybackFeaturesTest, SecondarySubtitleShowsAtTheTopWithThePrimary)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.wanted_subtitle = 1;
    ASSERT_TRUE(h.Start(Fixture("two_subtitles.mkv"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.4);
    auto [top, bottom] = TextAtTopAndBottom(h.engine.get());
    EXPECT_EQ(top, 0);
    EXPECT_GT(bottom, 50);

    int second = -1;
    for (int p = 0; p < h.engine->Tracks().Size(); ++p) {
        CStreamList entry;
        if (h.engine->Tracks().Get(p, &entry) && entry.media_type == kTrackSubtitle && entry.stream_index == 2)
            second = p;
    }
    ASSERT_GE(second, 0);
    ASSERT_EQ(h.engine->SetSecondarySubtitle(second), 0);
    EXPECT_EQ(h.engine->SecondarySubtitle(), second);
    h.PlayFor(0.6);
    std::tie(top, bottom) = TextAtTopAndBottom(h.engine.get());
    EXPECT_GT(top, 50);
    EXPECT_GT(bottom, 50);

    h.engine->SeekTo(2000000);
    h.PlayFor(0.8);
    std::tie(top, bottom) = TextAtTopAndBottom(h.engine.get());
    EXPECT_GT(top, 50) << "after a seek";
    EXPECT_GT(bottom, 50) << "after a seek";

    ASSERT_EQ(h.engine->SetSecondarySubtitle(-1), 0);
    h.PlayFor(0.2);
    std::tie(top, bottom) = TextAtTopAndBottom(h.engine.get());
    EXPECT_EQ(top, 0);
}

// A subtitle file as the secondary: loaded whole, shown at the top with the input's own stream at
// the bottom.
TEST_F(PlaybackFeaturesTest, SecondarySubtitleFromAFile)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.wanted_subtitle = 1;
    ASSERT_TRUE(h.Start(Fixture("two_subtitles.mkv"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    const int primary = h.engine->CurrentTrack(kTrackSubtitle);
    ASSERT_EQ(h.engine->OpenExternalSubtitle(Fixture("secondary_top.srt"), -1, -1), 0);
    const int file = h.engine->CurrentTrack(kTrackSubtitle);
    ASSERT_NE(file, primary);
    ASSERT_TRUE(h.engine->SwitchTrack(kTrackSubtitle, primary));
    ASSERT_EQ(h.engine->SetSecondarySubtitle(file), 0);
    h.PlayFor(0.8);
    const auto [top, bottom] = TextAtTopAndBottom(h.engine.get());
    EXPECT_GT(top, 50);
    EXPECT_GT(bottom, 50);
}

// --- Tone-mapping ---

struct HdrPicture {
    double white = 0;   // full-range level of the left half's luma
    double hue = 0;     // degrees, of the right half
    double chroma = 0;  // of the left half: |U - 128| + |V - 128|
};

HdrPicture PlayHdr(SDL_Window* window, bool tone_map)
{
    std::mutex mutex;  // guards picture and seen
    HdrPicture picture;
    bool seen = false;
    EngineHarness h(window);
    h.engine->SetFrameObserver([&](int type, int, int, double, const AVFrame* frame) {
        std::lock_guard lock(mutex);
        if (type != kTrackVideo || seen) return;
        seen = true;
        const Planes p = ToPlanes(frame);
        const int row = p.height / 2, left = p.width / 4, right = p.width * 3 / 4;
        picture.white = (p.Y(left, row) - 16) * 255.0 / 219.0;
        picture.chroma = std::abs(p.U(left, row) - 128) + std::abs(p.V(left, row) - 128);
        // BT.709 limited range to RGB; the hue does not depend on the transfer.
        const double y = (p.Y(right, row) - 16) / 219.0, cb = (p.U(right, row) - 128) / 224.0,
                     cr = (p.V(right, row) - 128) / 224.0;
        const double r = y + 1.5748 * cr, g = y - 0.1873 * cb - 0.4681 * cr, b = y + 1.8556 * cb;
        picture.hue = std::atan2(std::sqrt(3.0) * (g - b), 2 * r - g - b) * 180.0 / M_PI;
    });
    PelmoraOptions options;
    options.tone_map = tone_map;
    EXPECT_TRUE(h.Start(Fixture("hdr_pq.mkv"), options));
    EXPECT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.3);
    std::lock_guard lock(mutex);
    EXPECT_TRUE(seen);
    return picture;
}

// 100-nit reference white in PQ shows white (about 249 of 255), not the grey of the PQ code value;
// an orange keeps its hue (30 degrees).
TEST_F(PlaybackFeaturesTest, ToneMappingShowsPqReferenceWhiteAsWhite)
{
    const HdrPicture off = PlayHdr(sdl.window, false);
    const HdrPicture on = PlayHdr(sdl.window, true);
    EXPECT_LT(off.white, 150);
    EXPECT_GE(on.white, 245);
    EXPECT_LE(on.chroma, 4);
    EXPECT_NEAR(on.hue, 30, 8);
}

}  // namespace
