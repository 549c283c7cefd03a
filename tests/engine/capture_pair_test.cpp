// SPDX-License-Identifier: GPL-3.0-or-later
// A camera chosen with a microphone: the sound is a second input played with the camera's pictures.
// lavfi sources stand in for both devices.
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_harness.h"

extern "C" {
#include <libavdevice/avdevice.h>
}

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::LogCapture;

namespace {

// The player loads the capture library when a device is first wanted; the test links it.
class CapturePairTest : public pelmora_test::EngineTest {
protected:
    static void SetUpTestSuite() { avdevice_register_all(); }
};

// Frequency of the first channel over the last `seconds` of captured S16 samples, by zero crossings.
double Frequency(const std::vector<int16_t>& mono, int rate, double seconds)
{
    const size_t n = static_cast<size_t>(rate * seconds);
    if (rate <= 0 || mono.size() < n) return 0;
    int crossings = 0;
    for (size_t i = mono.size() - n + 1; i < mono.size(); ++i) crossings += (mono[i - 1] < 0) != (mono[i] < 0);
    return crossings / 2.0 / seconds;
}

// Guards against "video=X:audio=Y" handed to the camera's reader as one device name (it never
// opened), and against a microphone whose times count from elsewhere than the camera's (here 100 s
// later): its sound must play with the pictures, not hold them back or run them late.
TEST_F(CapturePairTest, TheMicrophonePlaysWithTheCamerasPicturesAndEitherDevicePlaysAlone)
{
    const std::string camera = "video=testsrc=size=64x48:rate=25";
    const std::string microphone = "audio=sine=frequency=440:sample_rate=48000,asetpts=PTS+100/TB";
    struct Case {
        std::string input;
        bool pictures;
        bool sound;
        const char* log;  // a line the engine must write, or nullptr
    };
    const Case cases[] = {
        {camera + ":" + microphone, true, true, nullptr},
        {camera, true, false, nullptr},
        {microphone, false, true, nullptr},
        {camera + ":audio=nosuchsource", true, false, "gives no sound; the camera plays alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Declared before the engine: the audio callback uses them until the engine is gone.
        std::mutex mutex;  // guards mono, filled by the audio callback
        std::vector<int16_t> mono;
        EngineHarness h(sdl.window);
        Pelmora* engine = h.engine.get();
        engine->SetMixObserver([&mutex, &mono, engine](const uint8_t* data, int bytes) {
            const int channels = engine->DeviceParams().channels;
            if (channels <= 0) return;
            const auto* samples = reinterpret_cast<const int16_t*>(data);
            std::lock_guard lock(mutex);
            for (int i = 0; i + channels <= bytes / 2; i += channels) mono.push_back(samples[i]);
        });
        PelmoraOptions options;
        options.camera_reader = "lavfi";
        options.microphone_reader = "lavfi";
        ASSERT_TRUE(h.Start(c.input, options));
        ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10)) << LogCapture::All();
        h.PlayFor(2.0);

        EXPECT_EQ(engine->VideoStreamIndex() >= 0, c.pictures);
        EXPECT_EQ(engine->AudioStreamIndex() >= 0, c.sound);
        if (c.pictures) {
            EXPECT_GT(engine->Stats().shown.load(), 10);
        }
        if (c.sound) {
            std::lock_guard lock(mutex);
            EXPECT_NEAR(Frequency(mono, engine->DeviceParams().freq, 0.3), 440, 20);
        }
        if (c.pictures && c.sound) {
            EXPECT_EQ(engine->MasterSyncType(), 0);  // the pictures follow the sound
            // The sound track is the microphone's, listed under its own name.
            CStreamList sound;
            ASSERT_TRUE(engine->Tracks().Get(engine->CurrentTrack(kTrackAudio), &sound));
            EXPECT_EQ(sound.file_path, microphone);
            // Pictures 100 s away from the sound would be dropped or held, far from its clock.
            EXPECT_LT(engine->Stats().steady_max_av_diff.load(), 0.5);
            EXPECT_LT(engine->Stats().dropped.load(), engine->Stats().shown.load());
        }
        if (c.log) {
            EXPECT_TRUE(LogCapture::Contains(c.log));
        }
    }
}

}  // namespace
