// SPDX-License-Identifier: GPL-3.0-or-later
// The picture for a snapshot: a copy of the picture on screen with the subtitle on screen burned
// in at its place, the picture on screen itself left untouched.
#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "engine_harness.h"
#include "media/sws_convert_ctx.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;

namespace {

// The picture in gray levels, whatever its format.
struct Gray {
    explicit Gray(const AVFrame* f) : width(f->width), levels(static_cast<size_t>(f->width) * f->height)
    {
        MediaPlayer::SwsConvertCtx scaler;
        uint8_t* planes[4] = {levels.data(), nullptr, nullptr, nullptr};
        const int linesizes[4] = {width, 0, 0, 0};
        scaler.Prepare(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width, f->height,
                       AV_PIX_FMT_GRAY8, 0);
        scaler.Scale(f->data, f->linesize, 0, f->height, planes, linesizes);
    }
    int At(int x, int y) const { return levels[static_cast<size_t>(y) * width + x]; }
    // Brightest level in a band of rows.
    int BrightestIn(int top, int bottom) const
    {
        int best = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x) best = std::max(best, At(x, y));
        return best;
    }
    int width;
    std::vector<uint8_t> levels;
};

class SnapshotPicture : public pelmora_test::EngineTest {
protected:
    // Plays the subtitle tracks fixture with one subtitle stream, pauses inside a cue.
    AVFrame* PausedPicture(EngineHarness& h, int subtitle_stream)
    {
        PelmoraOptions options;
        options.wanted_subtitle = subtitle_stream;
        options.subtitle_search = false;
        if (!h.Start(pelmora_test::Fixture("subtracks.mkv"), options)) return nullptr;
        if (!h.RunUntil([&](const auto&) { return h.engine->Position() >= 1.0; }, 10)) return nullptr;
        h.engine->TogglePause();
        h.PlayFor(0.3);
        return h.engine->GetPictureWithSubtitles();
    }
};

TEST_F(SnapshotPicture, TextCueIsBurnedInAtTheBottom)
{
    EngineHarness h(sdl.window);
    AVFrame* picture = PausedPicture(h, 2);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width, 320);
    const Gray burned(picture);
    EXPECT_GT(burned.BrightestIn(170, 240), 200);  // white text
    EXPECT_LT(burned.BrightestIn(0, 150), 40);     // the flat dark picture
    // The picture on screen has no text in it.
    h.engine->CloseTrack(kTrackSubtitle);
    AVFrame* plain = h.engine->GetPictureWithSubtitles();
    ASSERT_NE(plain, nullptr);
    EXPECT_LT(Gray(plain).BrightestIn(0, 240), 40);
    av_frame_free(&plain);
    av_frame_free(&picture);
}

TEST_F(SnapshotPicture, BitmapCueIsBurnedInAtItsPlace)
{
    EngineHarness h(sdl.window);
    AVFrame* picture = PausedPicture(h, 4);
    ASSERT_NE(picture, nullptr);
    // The green box: 240x40 at 40,100.
    const Gray burned(picture);
    EXPECT_GT(burned.At(160, 120), 100);
    EXPECT_GT(burned.At(50, 105), 100);
    EXPECT_GT(burned.At(270, 135), 100);
    EXPECT_LT(burned.At(160, 60), 40);
    EXPECT_LT(burned.At(20, 120), 40);
    EXPECT_LT(burned.At(290, 120), 40);
    EXPECT_LT(burned.At(160, 160), 40);
    av_frame_free(&picture);
}

TEST_F(SnapshotPicture, NoPictureWithoutVideo)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(pelmora_test::Fixture("audio_only.wav")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.2);
    EXPECT_EQ(h.engine->GetPictureWithSubtitles(), nullptr);
}

}  // namespace
