// SPDX-License-Identifier: GPL-3.0-or-later
// What the filter graphs do to the frames the decoders queue: rotation, effects, tempo.
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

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

struct PictureInfo {
    int width = 0, height = 0;
    double luma = 0;    // mean Y
    double chroma = 0;  // mean |U - 128| + |V - 128|
};

// Mean luma and chroma of a queued picture, whatever format the renderer asked for.
PictureInfo Measure(const AVFrame* frame)
{
    PictureInfo info{frame->width, frame->height, 0, 0};
    SwsContext* sws =
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                       frame->height, AV_PIX_FMT_YUV444P, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws) return info;
    uint8_t* data[4];
    int linesize[4];
    av_image_alloc(data, linesize, frame->width, frame->height, AV_PIX_FMT_YUV444P, 32);
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, data, linesize);
    double y = 0, c = 0;
    for (int row = 0; row < frame->height; ++row)
        for (int col = 0; col < frame->width; ++col) {
            y += data[0][row * linesize[0] + col];
            c += std::abs(data[1][row * linesize[1] + col] - 128) + std::abs(data[2][row * linesize[2] + col] - 128);
        }
    double n = static_cast<double>(frame->width) * frame->height;
    info.luma = y / n;
    info.chroma = c / n;
    av_freep(&data[0]);
    sws_freeContext(sws);
    return info;
}

class FilteringTest : public pelmora_test::EngineTest {
protected:
    // Plays the start of a fixture and measures the first queued picture.
    PictureInfo FirstPicture(const std::string& fixture, const PelmoraOptions& options,
                             const std::function<void(Pelmora*)>& setup = nullptr)
    {
        EngineHarness h(sdl.window);
        std::mutex mutex;  // guards info and seen
        PictureInfo info;
        bool seen = false;
        h.engine->SetFrameObserver([&](int type, int, int, double, const AVFrame* frame) {
            std::lock_guard lock(mutex);
            if (type == kTrackVideo && !seen) {
                info = Measure(frame);
                seen = true;
            }
        });
        if (setup) setup(h.engine.get());
        EXPECT_TRUE(h.Start(Fixture(fixture), options));
        EXPECT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
        h.PlayFor(0.3);
        std::lock_guard lock(mutex);
        EXPECT_TRUE(seen);
        return info;
    }
};

TEST_F(FilteringTest, AutoRotateTurnsTheRotatedFixtureUpright)
{
    PelmoraOptions options;
    PictureInfo on = FirstPicture("rotated.mp4", options);
    EXPECT_EQ(on.width, 90);
    EXPECT_EQ(on.height, 160);
    options.auto_rotate = false;
    PictureInfo off = FirstPicture("rotated.mp4", options);
    EXPECT_EQ(off.width, 160);
    EXPECT_EQ(off.height, 90);
}

TEST_F(FilteringTest, EffectsChangeLumaAndChroma)
{
    PelmoraOptions options;
    PictureInfo plain = FirstPicture("bars.mp4", options);
    PictureInfo brighter = FirstPicture("bars.mp4", options, [](Pelmora* e) {
        e->SetBrightness(0.2);
        e->SetEffects(true);
    });
    PictureInfo grey = FirstPicture("bars.mp4", options, [](Pelmora* e) {
        e->SetSaturation(0.0);
        e->SetEffects(true);
    });
    EXPECT_GT(plain.chroma, 20.0);
    EXPECT_GT(brighter.luma, plain.luma + 20.0);
    EXPECT_NEAR(grey.luma, plain.luma, 3.0);
    EXPECT_LE(grey.chroma, 2.0);  // eq puts neutral chroma at 127: one level off in each plane
}

// Tempo: a 4-second clip plays in about 4 / speed seconds, the picture following the sound.
TEST_F(FilteringTest, SpeedChangesThePlayingTime)
{
    for (float speed : {2.0f, 0.5f}) {
        EngineHarness h(sdl.window);
        h.engine->SetSpeed(speed);
        ASSERT_TRUE(h.Start(Fixture("small.mp4")));
        ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(h.RunUntilMessage(kMsgEnded, 20));
        double seconds = pelmora_test::SecondsSince(start);
        // Wide enough for a loaded machine, far from the unchanged 4 s or the inverse speed.
        EXPECT_NEAR(seconds, 4.0 / speed, 0.3 * 4.0 / speed) << "speed " << speed;
        EXPECT_TRUE(pelmora_test::LogCapture::Contains("changing the audio playback speed to"));
    }
}

}  // namespace
