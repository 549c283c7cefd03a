// SPDX-License-Identifier: GPL-3.0-or-later
// Start of playback: sound and pictures begin together.
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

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

// Stands for a sound server that is slow to start: once the device has taken its first buffer,
// the next one is asked for only 800 ms later.
class SlowDeviceStart {
public:
    ~SlowDeviceStart()
    {
        if (m_thread.joinable()) m_thread.join();
    }
    // Called from the device's first callback; holds the device from another thread, since the
    // callback itself runs under the device's lock.
    void Begin()
    {
        if (m_begun.exchange(true)) return;
        m_thread = std::thread([this] {
            const SDL_AudioDeviceID device = PlayingDevice();
            if (!device) return;
            SDL_LockAudioDevice(device);
            m_held = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(800));
            SDL_UnlockAudioDevice(device);
        });
    }
    bool Held() const { return m_held; }

private:
    static SDL_AudioDeviceID PlayingDevice()
    {
        for (SDL_AudioDeviceID id = 2; id < 256; ++id)
            if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
        return 0;
    }

    std::atomic<bool> m_begun{false};
    std::atomic<bool> m_held{false};
    std::thread m_thread;
};

bool Silent(const uint8_t* data, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        if (data[i] != 0) return false;
    return true;
}

// The first picture shows at once; the next ones wait for the sound instead of running ahead of it
// and then standing still, and both then go on in step. The device stalls after its first callback,
// or after the first one that carried sound (regression: the silent callbacks of the start hold were
// counted as sound playing, so the stall after the first real buffer let the pictures run ahead).
TEST_F(StartSyncTest, PicturesAfterTheFirstWaitForASlowSoundDevice)
{
    for (bool after_first_sound : {false, true}) {
        SCOPED_TRACE(after_first_sound ? "stall after the first sound" : "stall after the first callback");
        SlowDeviceStart slow;  // outlives the engine, whose device it holds
        EngineHarness h(sdl.window);
        h.engine->SetMixObserver([&slow, after_first_sound](const uint8_t* data, int bytes) {
            if (!after_first_sound || !Silent(data, bytes)) slow.Begin();
        });
        ASSERT_TRUE(h.Start(Fixture("hd1080.mp4")));
        ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
        h.PlayFor(2.5);
        const PlaybackStats& stats = h.engine->Stats();
        ASSERT_TRUE(slow.Held());
        EXPECT_GT(stats.shown, 20);
        // Running ahead, the pictures were over half a second before the sound once it started.
        EXPECT_LT(stats.max_av_diff, 0.2);
        // After the first sound the decoder of this 1080p clip has had less of a head start: on a busy
        // machine a late picture may go, which says nothing about the wait.
        if (!after_first_sound) {
            EXPECT_EQ(stats.dropped, 0);
        }
    }
}

// Regression: a sound track with nothing to decode held the pictures after the first for the whole
// wait (2 s); its end of stream ends the wait.
TEST_F(StartSyncTest, ASoundTrackThatNeverSoundsDoesNotHoldThePictures)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("silent_track.mkv")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(1.2);
    // 25 pictures a second: with the wait, only the first would have shown by now.
    EXPECT_GT(h.engine->Stats().shown, 5);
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
