// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "engine/capture_input.h"
#include "engine/input_kind.h"

using namespace MediaPlayer;

// In the table, `format` is non-empty only for the capture and desktop rows; an empty string means
// the classifier leaves that field empty.
struct InputCase {
    const char* text;
    InputKind kind;
    const char* address;
    const char* format;
};

class InputKindTest : public ::testing::TestWithParam<InputCase> {};

// Each row checks all three fields, and streaming the raw text makes a failure name its row.
TEST_P(InputKindTest, Classifies)
{
    const InputCase& c = GetParam();
    ClassifiedInput input = ClassifyInput(c.text);
    EXPECT_EQ(input.kind, c.kind) << c.text;
    EXPECT_EQ(input.address, c.address) << c.text;
    EXPECT_EQ(input.format_name, c.format) << c.text;
}

// The rows pin down that "-" becomes "pipe:", that plain and Windows paths stay local and
// verbatim, that a file URL of any case is percent-decoded once with "+" kept, that network
// addresses keep their escapes, that a bare camera number becomes /dev/videoN, that an empty audio
// device becomes "default" on pulse, that a camera-and-microphone pair classifies by its camera
// alone, and that "desktop" matches only as the whole word, in any case.
INSTANTIATE_TEST_SUITE_P(
    Table, InputKindTest,
    ::testing::Values(InputCase{"-", InputKind::kPipe, "pipe:", ""},
                      InputCase{"/home/u/Films/clip one.mkv", InputKind::kLocal, "/home/u/Films/clip one.mkv", ""},
                      InputCase{"relative/clip.mp4", InputKind::kLocal, "relative/clip.mp4", ""},
                      InputCase{"C:\\Films\\clip.mkv", InputKind::kLocal, "C:\\Films\\clip.mkv", ""},
                      // Regression: "+" was read as a space and the path decoded twice.
                      InputCase{"file:///home/u/C++%20notes.mkv", InputKind::kFile, "/home/u/C++ notes.mkv", ""},
                      InputCase{"FILE:///tmp/a%25b.mp4", InputKind::kFile, "/tmp/a%b.mp4", ""},
                      // Regression: any address containing "file://" was taken for a file name.
                      InputCase{"http://h/?u=file://x", InputKind::kNetwork, "http://h/?u=file://x", ""},
                      InputCase{"https://example.org/a%2Bb.m3u8", InputKind::kNetwork, "https://example.org/a%2Bb.m3u8",
                                ""},
                      InputCase{"rtsp://127.0.0.1/live", InputKind::kNetwork, "rtsp://127.0.0.1/live", ""},
                      InputCase{"video=/dev/video2", InputKind::kCapture, "/dev/video2", "v4l2"},
                      InputCase{"VIDEO=1", InputKind::kCapture, "/dev/video1", "v4l2"},
                      InputCase{"audio=", InputKind::kCapture, "default", "pulse"},
                      // Regression: the camera and the microphone went to v4l2 as one device name.
                      InputCase{"video=/dev/video0:audio=alsa_input.usb-Mic-00.analog-stereo", InputKind::kCapture,
                                "/dev/video0", "v4l2"},
                      InputCase{"Video=2:AUDIO=default", InputKind::kCapture, "/dev/video2", "v4l2"},
                      InputCase{"desktop", InputKind::kDesktop, ":0.0", "x11grab"},
                      InputCase{"Desktop", InputKind::kDesktop, ":0.0", "x11grab"},
                      InputCase{"DESKTOP", InputKind::kDesktop, ":0.0", "x11grab"},
                      InputCase{"desktop2", InputKind::kLocal, "desktop2", ""}));

// With DISPLAY set, the desktop address is its value, unchanged.
TEST(InputKindDesktopTest, UsesTheDisplay)
{
    setenv("DISPLAY", ":7", 1);
    EXPECT_EQ(ClassifyInput("desktop").address, ":7");
}

// The split is at the last ":audio=", with case ignored: in "video=Cam:audio=x:audio=Mic" the
// picture keeps ":audio=x". A lone video or audio part, or an empty picture part as in ":audio=x",
// gives no pair, while an empty sound device still does.
TEST(CaptureInputTest, SplitsACameraAndAMicrophone)
{
    struct Case {
        const char* text;
        bool pair;
        const char* picture;
        const char* sound;
    };
    const Case cases[] = {
        {"video=/dev/video0:audio=default", true, "video=/dev/video0", "audio=default"},
        {"video=Cam:audio=x:audio=Mic", true, "video=Cam:audio=x", "audio=Mic"},
        {"VIDEO=1:Audio=", true, "VIDEO=1", "Audio="},
        {"video=/dev/video0", false, "", ""},
        {"audio=default", false, "", ""},
        {"video", false, "", ""},
        {":audio=x", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto pair = SplitCaptureInput(c.text);
        // ASSERT ends the test at the first wrong verdict; rows without a pair skip the field
        // checks.
        ASSERT_EQ(pair.has_value(), c.pair) << c.text;
        if (!pair) continue;
        EXPECT_EQ(pair->picture, c.picture) << c.text;
        EXPECT_EQ(pair->sound, c.sound) << c.text;
    }
}
