// Start of playback: sound and pictures begin together.
#include <atomic>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine_harness.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;
using pelmora_test::LogCapture;

namespace {

// Records when the first picture entered the queue and when the first sound left the mixer.
struct StartTimes {
    std::atomic<double> first_picture{0};
    std::atomic<double> first_sound{0};

    void Attach(Pelmora* engine)
    {
        engine->SetFrameObserver([this](int type, int, int, double, const AVFrame*) {
            double none = 0;
            if (type == kTrackVideo) first_picture.compare_exchange_strong(none, Now());
        });
        engine->SetMixObserver([this](const uint8_t* data, int bytes) {
            bool silent = true;
            for (int i = 0; i < bytes && silent; ++i) silent = data[i] == 0;
            double none = 0;
            if (!silent) first_sound.compare_exchange_strong(none, Now());
        });
    }
};

class StartSyncTest : public pelmora_test::EngineTest {
protected:
    // Opens the fixture and plays until both sound and picture came (or 10 s passed).
    static void PlayUntilStarted(EngineHarness& h, StartTimes& times, const char* fixture)
    {
        times.Attach(h.engine.get());
        ASSERT_TRUE(h.Start(Fixture(fixture)));
        ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
        for (int i = 0; i < 100 && (times.first_sound == 0.0 || times.first_picture == 0.0); ++i) h.PlayFor(0.1);
    }
};

// Regression: sound started ~200 ms before the first 1080p picture was decoded, and the video
// caught up by dropping its first pictures.
TEST_F(StartSyncTest, SoundWaitsForTheFirstPicture)
{
    StartTimes times;  // outlives the engine, whose threads report into it
    EngineHarness h(sdl.window);
    ASSERT_NO_FATAL_FAILURE(PlayUntilStarted(h, times, "hd1080.mp4"));
    ASSERT_GT(times.first_picture, 0.0);
    ASSERT_GT(times.first_sound, 0.0);
    EXPECT_GE(times.first_sound, times.first_picture);
    EXPECT_FALSE(LogCapture::Contains("No picture in time, audio starts alone"));
}

// A cover picture is no video to wait for: the sound starts without the hold.
TEST_F(StartSyncTest, CoverArtDoesNotHoldTheSound)
{
    StartTimes times;  // outlives the engine, whose threads report into it
    EngineHarness h(sdl.window);
    ASSERT_NO_FATAL_FAILURE(PlayUntilStarted(h, times, "cover.mp3"));
    EXPECT_GT(times.first_sound, 0.0);
    EXPECT_TRUE(h.engine->HasAttachedPicture());
    EXPECT_FALSE(LogCapture::Contains("No picture in time, audio starts alone"));
}

}  // namespace
