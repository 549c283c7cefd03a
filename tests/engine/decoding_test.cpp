// SPDX-License-Identifier: GPL-3.0-or-later
// Decoder threads: flushing by serial at seeks, accurate seek, damaged input, teardown mid-decoding.
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>

#include <gtest/gtest.h>

#include "engine/decoder.h"
#include "engine_harness.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;

namespace {

class DecodingTest : public pelmora_test::EngineTest {};

// Regression guard: frames decoded before a seek were queued and only skipped at display.
TEST_F(DecodingTest, NoFrameOfAnOldSerialEntersAQueueAfterASeek)
{
    EngineHarness h(sdl.window);
    std::atomic<int> stale{0}, queued{0};
    h.engine->SetFrameObserver([&](int, int serial, int queue_serial, double, const AVFrame*) {
        ++queued;
        if (serial != queue_serial) ++stale;
    });
    ASSERT_TRUE(h.Start(Fixture("hd1080.mp4")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    for (int i = 0; i < 8; ++i) {
        h.PlayFor(0.05);
        h.engine->SeekTo((i % 2) * 1000000);
        ASSERT_TRUE(h.RunUntilMessage(kMsgSeekDone, 10));
    }
    h.PlayFor(0.3);
    EXPECT_GT(queued.load(), 0);
    EXPECT_EQ(stale.load(), 0);
}

// Plays a little, seeks, and returns the time of the first picture queued after the seek.
double FirstPictureAfterSeek(SDL_Window* window, const std::string& fixture, const PelmoraOptions& options,
                             int64_t target_us)
{
    EngineHarness h(window);
    std::mutex mutex;  // guards first_after
    double first_after = NAN;
    std::atomic<int> seek_serial{-1};
    h.engine->SetFrameObserver([&](int type, int serial, int, double pts, const AVFrame*) {
        std::lock_guard lock(mutex);
        if (type == kTrackVideo && serial == seek_serial && std::isnan(first_after)) first_after = pts;
    });
    EXPECT_TRUE(h.Start(Fixture(fixture), options));
    EXPECT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.2);
    seek_serial = h.engine->VideoDecoder().Packets().Serial() + 1;
    h.engine->SeekTo(target_us);
    EXPECT_TRUE(h.RunUntilMessage(kMsgSeekDone, 10));
    h.PlayFor(0.5);
    std::lock_guard lock(mutex);
    return first_after;
}

TEST_F(DecodingTest, AccurateSeekStartsAtTheTarget)
{
    for (bool accurate : {true, false}) {
        PelmoraOptions options;
        options.accurate_seek = accurate;
        double first = FirstPictureAfterSeek(sdl.window, "small.mp4", options, 2600000);  // keyframe at 2.0 s
        EXPECT_NEAR(first, accurate ? 2.6 : 2.0, 0.045) << "accurate " << accurate;
    }
}

// Regression: a byte target (here about 2.5 MB) was compared with frame times in µs, dropping every
// picture before "2.5 s" after a seek to 1 s.
TEST_F(DecodingTest, ByteSeeksSkipTheAccurateSeekHandshake)
{
    EXPECT_NEAR(FirstPictureAfterSeek(sdl.window, "cbr.ts", PelmoraOptions{}, 1000000), 1.0, 0.3);
}

TEST_F(DecodingTest, AccurateSeekOnAudioOnlyDoesNotWaitForVideo)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("audio_only.m4a")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.2);
    h.engine->SeekTo(2000000);
    ASSERT_TRUE(h.RunUntilMessage(kMsgSeekDone, 10));
    h.PlayFor(0.6);
    // Playing on from the target, not stuck waiting for a picture; the bounds allow a slow device.
    double clock = h.engine->AudioClock().Value();
    EXPECT_GT(clock, 2.05);
    EXPECT_LT(clock, 2.8);
}

TEST_F(DecodingTest, DamagedMediaIsSkippedOrEndsPlayback)
{
    for (const char* name : {"corrupt.mp4", "cut_faststart.mp4"}) {
        EngineHarness h(sdl.window);
        PelmoraOptions options;
        options.start_time = 1000000;
        ASSERT_TRUE(h.Start(Fixture(name), options));
        ASSERT_TRUE(h.RunUntilMessage(kMsgEnded, 20)) << name;
        EXPECT_EQ(h.Last(kMsgEnded)->arg1, 1);
        EXPECT_TRUE(h.Saw(kMsgPlaying)) << name;
    }
}

TEST_F(DecodingTest, LoopWithoutDurationSeeksToTheStart)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.loop = true;
    ASSERT_TRUE(h.Start(Fixture("raw.h264"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    // Regression: SeekTo needed a duration, so the loop spun at the end without seeking or ending.
    ASSERT_TRUE(h.RunUntilMessage(kMsgSeekDone, 10));
    EXPECT_EQ(h.Last(kMsgSeekDone)->arg1, 0);
    EXPECT_FALSE(h.Saw(kMsgEnded));
}

// Teardown while decoders run, many times: no hang, no leak (under the sanitizer build).
TEST_F(DecodingTest, DestroyMidDecodingManyTimes)
{
    std::mt19937 random(7);
    const char* inputs[] = {"small.mp4", "vp9_opus.webm", "multi.mkv", "audio_only.m4a"};
    auto start = std::chrono::steady_clock::now();
    int iterations = 0;
    for (; iterations < 200 && pelmora_test::SecondsSince(start) < 25; ++iterations) {
        EngineHarness h(sdl.window);
        ASSERT_TRUE(h.Start(Fixture(inputs[iterations % 4])));
        if (iterations % 3) {
            ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
        }
        h.PlayFor(std::uniform_int_distribution<int>(0, 30)(random) / 1000.0);
        if (iterations % 5 == 0) h.engine->SeekTo(1000000);
        auto before = std::chrono::steady_clock::now();
        h.engine.reset();
        ASSERT_LT(pelmora_test::SecondsSince(before), 2.0) << "iteration " << iterations;
    }
    EXPECT_GE(iterations, 50);
    printf("%d iterations in %.1f s\n", iterations, pelmora_test::SecondsSince(start));
}

}  // namespace
