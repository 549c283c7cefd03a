// SPDX-License-Identifier: GPL-3.0-or-later
// Subtitles through the engine: embedded text streams into libass, subtitle files opened as the
// subtitle track, the search for files next to the media, bitmap subtitle files.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "engine/sub_decoder.h"
#include "engine_harness.h"
#include "media/sdl_surface.h"
#include "support/test_support.h"
#include "../media/dvdsub_fixture.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;

namespace {

namespace fs = std::filesystem;

class SubDecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pelmora_test::LogCapture::Install();
        dir = pelmora_test::MakeTempDir();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Pixels libass draws at `ms` for the current text subtitle track.
    int DrawnPixels(Pelmora& engine, int64_t ms)
    {
        SDL::SDLSurface surface;
        engine.SubtitleDecoder().Ass().SetFrameSize(320, 240, 320, 240);
        bool made = false;
        if (!engine.SubtitleDecoder().Ass().RenderToSurface(surface, ms, 320, 240, true, &made) || !made) return 0;
        int n = 0;
        const SDL_Surface* s = surface.Get();
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) n += static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3] > 128;
        return n;
    }

    // Luma of the picture on screen, with its subtitles burned in, at (x, y).
    int ShownLuma(Pelmora& engine, int x, int y)
    {
        AVFrame* picture = engine.GetPictureWithSubtitles();
        if (!picture) return -1;
        const int luma = picture->format == AV_PIX_FMT_YUV420P ? picture->data[0][y * picture->linesize[0] + x] : -1;
        av_frame_free(&picture);
        return luma;
    }

    // The luma at the middle of the picture once the pictures play on from `seconds` (where a seek landed).
    int ShownAfter(EngineHarness& h, double seconds)
    {
        h.RunUntil([&](const pelmora_test::ReceivedMessage&) { return h.engine->VideoClock().Pts() >= seconds; }, 10);
        h.PlayFor(0.2);
        return ShownLuma(*h.engine, 160, 120);
    }

    // List position of the main input's stream `stream_index`.
    int PositionOf(Pelmora& engine, int stream_index)
    {
        for (int p = 0; p < engine.Tracks().Size(); ++p) {
            CStreamList entry;
            if (engine.Tracks().Get(p, &entry) && entry.file_path.empty() && entry.stream_index == stream_index)
                return p;
        }
        return -1;
    }

    std::string CurrentName(Pelmora& engine)
    {
        CStreamList entry;
        return engine.Tracks().Get(engine.CurrentTrack(kTrackSubtitle), &entry) ? entry.display_name : "";
    }

    pelmora_test::SdlSession sdl;
    std::string dir;
};

TEST_F(SubDecoderTest, EmbeddedSrtEventsReachLibass)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("multi.mkv")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    EXPECT_EQ(CurrentName(*h.engine), "Track 1 [English]");
    h.RunUntil([&](const pelmora_test::ReceivedMessage&) { return h.engine->SubtitleDecoder().Ass().EventCount() > 0; },
               10);
    EXPECT_GE(h.engine->SubtitleDecoder().Ass().EventCount(), 1);
    EXPECT_GT(DrawnPixels(*h.engine, 1000), 50);
    EXPECT_EQ(DrawnPixels(*h.engine, 2700), 0);
}

// Regression: after a seek into the middle of an embedded line, or a track chosen there, nothing
// showed until the next line began (an ASS line from 1 s to 2 min never showed).
TEST_F(SubDecoderTest, EmbeddedLinesShowAtOnceAfterASeekOrATrackSwitch)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.wanted_subtitle = 2;  // the SRT line
    ASSERT_TRUE(h.Start(Fixture("long_lines.mkv"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.3);
    h.engine->SeekTo(6'000'000);
    h.PlayFor(0.8);
    EXPECT_GT(DrawnPixels(*h.engine, 6500), 50) << "SRT line after a seek";
    int ass = -1;
    for (int p = 0; p < h.engine->Tracks().Size(); ++p) {
        CStreamList entry;
        if (h.engine->Tracks().Get(p, &entry) && entry.stream_index == 3) ass = p;
    }
    ASSERT_GE(ass, 0);
    ASSERT_TRUE(h.engine->SwitchTrack(kTrackSubtitle, ass));
    h.PlayFor(0.8);
    EXPECT_GT(DrawnPixels(*h.engine, 7000), 50) << "ASS line chosen in its middle";
}

// Regression: a bitmap subtitle that began before a seek target, or before its track was chosen or
// the sound track switched (which seeks), stayed hidden until the next one began.
TEST_F(SubDecoderTest, BitmapSubtitleSpanningTheNewPositionShowsAtOnce)
{
    const struct {
        const char* name;
        AVCodecID codec;
        const char* container;
    } cases[] = {
        {"dvdsub.mkv", AV_CODEC_ID_DVD_SUBTITLE, "matroska"},
        {"dvbsub.mkv", AV_CODEC_ID_DVB_SUBTITLE, "matroska"},
        {"dvbsub.ts", AV_CODEC_ID_DVB_SUBTITLE, "mpegts"},  // seeks by bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A white box from 1 s to 11 s over the black picture of clip.mkv (streams: video, sound,
        // the sound again, the bitmap track).
        pelmora_test::BitmapSubFixture spec;
        spec.codec = c.codec;
        spec.start_ms = 1000;
        spec.end_ms = 11000;
        spec.box = {40, 100, 240, 40, 0xFFFFFFFF};
        spec.second_audio = true;
        spec.container = c.container;
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(pelmora_test::WriteBitmapSubFixture(path, Fixture("clip.mkv"), spec));
        constexpr int kBitmapStream = 3;
        PelmoraOptions options;
        options.wanted_subtitle = kBitmapStream;
        {
            PelmoraOptions resume = options;
            resume.start_time = 5'000'000;
            EngineHarness h(sdl.window);
            ASSERT_TRUE(h.Start(path, resume));
            EXPECT_GT(ShownAfter(h, 5.0), 192) << "resumed in the box's time";
        }
        EngineHarness h(sdl.window);
        ASSERT_TRUE(h.Start(path, options));
        ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
        h.PlayFor(0.3);
        EXPECT_LT(ShownLuma(*h.engine, 160, 120), 64) << "no box before 1 s";

        h.engine->SeekTo(6'000'000);
        EXPECT_GT(ShownAfter(h, 6.0), 192) << "after a seek into the box's time";

        h.engine->CloseTrack(kTrackSubtitle);
        h.PlayFor(0.3);
        ASSERT_TRUE(h.engine->SwitchTrack(kTrackSubtitle, PositionOf(*h.engine, kBitmapStream)));
        EXPECT_GT(ShownAfter(h, h.engine->VideoClock().Pts() + 0.1), 192)
            << "after the bitmap track was chosen mid-file";

        const int other_sound = h.engine->CurrentTrack(kTrackAudio) == PositionOf(*h.engine, 1) ? 2 : 1;
        ASSERT_TRUE(h.engine->SwitchTrack(kTrackAudio, PositionOf(*h.engine, other_sound)));
        EXPECT_GT(ShownAfter(h, h.engine->VideoClock().Pts() + 0.1), 192) << "after the sound track switched";

        h.engine->SeekTo(12'000'000);
        EXPECT_LT(ShownAfter(h, 12.0), 64) << "the box ended at 11 s";
        h.engine->TogglePause();
        h.PlayFor(0.2);
        h.engine->SeekTo(8'000'000);
        EXPECT_GT(ShownAfter(h, 8.0), 192) << "after a seek while paused";
        EXPECT_TRUE(h.engine->Paused());
    }
}

// A bitmap subtitle file is sought on its own input, to the picture that began before the target.
TEST_F(SubDecoderTest, ExternalBitmapFileShowsThePictureSpanningASeekTarget)
{
    pelmora_test::BitmapSubFixture spec;
    spec.start_ms = 1000;
    spec.end_ms = 11000;
    spec.box = {40, 100, 240, 40, 0xFFFFFFFF};
    const std::string path = dir + "/box.mkv";
    ASSERT_TRUE(pelmora_test::WriteBitmapSubFixture(path, "", spec));
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("clip.mkv")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    ASSERT_EQ(h.engine->OpenExternalSubtitle(path, -1, -1), 0);
    h.engine->SeekTo(6'000'000);
    EXPECT_GT(ShownAfter(h, 6.0), 192) << "after a seek";
    h.engine->SeekTo(3'000'000);
    EXPECT_GT(ShownAfter(h, 3.0), 192) << "after a seek back";
}

TEST_F(SubDecoderTest, ExternalFileBecomesTheTrackAndAFailedOneBringsItBack)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("small.mp4")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    const int listed = h.engine->Tracks().Size();
    ASSERT_EQ(h.engine->OpenExternalSubtitle(Fixture("subs.srt"), -1, -1), 0);
    EXPECT_EQ(h.engine->CurrentTrack(kTrackSubtitle), listed);
    EXPECT_EQ(CurrentName(*h.engine), "Track 1 [subs.srt]");
    EXPECT_EQ(h.engine->SubtitleDecoder().Ass().EventCount(), 2);
    EXPECT_GT(DrawnPixels(*h.engine, 1000), 50);

    EXPECT_LT(h.engine->OpenExternalSubtitle(Fixture("random.bin"), -1, -1), 0);
    EXPECT_EQ(h.engine->Tracks().Size(), listed + 1) << "the failed file's entries are removed";
    EXPECT_EQ(h.engine->CurrentTrack(kTrackSubtitle), listed) << "the previous file is shown again";
    EXPECT_EQ(h.engine->SubtitleDecoder().Ass().EventCount(), 2);

    SubtitleStyle big;
    big.fontSize = 30;
    const int before = DrawnPixels(*h.engine, 1000);
    h.engine->SetSubtitleStyle(big);  // the file is read again with the new style
    EXPECT_EQ(h.engine->CurrentTrack(kTrackSubtitle), listed);
    EXPECT_GT(DrawnPixels(*h.engine, 1000), before);
}

// Regression: with detection off, the user's charset was applied to text already converted from
// UTF-16 or UTF-32 to UTF-8, and every non-ASCII line came out garbled.
TEST_F(SubDecoderTest, ConvertedFileIgnoresTheUsersCharset)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.detect_subtitle_charset = false;
    options.subtitle_charset = "WINDOWS-1251";
    ASSERT_TRUE(h.Start(Fixture("small.mp4"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    // UTF-32BE with its mark; "Ж" read as WINDOWS-1251 after conversion would come out as "Р–".
    std::string bytes;
    for (char32_t c : std::u32string(U"\uFEFF1\n00:00:00,500 --> 00:00:02,000\nЖ\n\n")) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((c >> shift) & 0xFF);
    }
    std::ofstream(dir + "/ru.srt", std::ios::binary) << bytes;
    ASSERT_EQ(h.engine->OpenExternalSubtitle(dir + "/ru.srt", -1, -1), 0);
    const auto events = h.engine->SubtitleDecoder().Ass().Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].text, "Ж");
}

// Regression (search thread): the search only records; the list grows and the chosen file opens
// when the user-interface thread handles 106.
TEST_F(SubDecoderTest, SearchResultIsAppliedOnTheUserInterfaceThread)
{
    fs::create_symlink(Fixture("small.mp4"), dir + "/movie.mp4");
    std::ofstream(dir + "/movie.srt") << "1\n00:00:00,500 --> 00:00:03,000\nFound next to the video\n\n";
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(dir + "/movie.mp4"));
    ASSERT_TRUE(h.RunUntilMessage(kMsgSubtitlesFound, 10));
    const int listed = h.engine->Tracks().Size();
    EXPECT_EQ(h.engine->CurrentTrack(kTrackSubtitle), -1) << "nothing opened before 106 is handled";
    EXPECT_TRUE(h.engine->ApplySubtitleSearch());
    EXPECT_FALSE(h.engine->ApplySubtitleSearch()) << "applied once";
    EXPECT_EQ(h.engine->Tracks().Size(), listed + 1);
    EXPECT_EQ(h.engine->CurrentTrack(kTrackSubtitle), listed);
    EXPECT_EQ(CurrentName(*h.engine), "Track 1 [movie.srt]");
    EXPECT_EQ(h.engine->SubtitleDecoder().Ass().EventCount(), 1);
}

TEST_F(SubDecoderTest, BitmapSubtitleFileIsDecodedAsItPlays)
{
    const std::string path = dir + "/box.mkv";
    ASSERT_TRUE(pelmora_test::WriteDvdSubFixture(path));
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("small.mp4")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    ASSERT_EQ(h.engine->OpenExternalSubtitle(path, -1, -1), 0);
    EXPECT_EQ(CurrentName(*h.engine), "Track 1 [English] [box.mkv]");
    ASSERT_TRUE(h.RunUntil(
        [&](const pelmora_test::ReceivedMessage&) { return h.engine->SubtitleDecoder().Frames().Remaining() > 0; }, 10))
        << "the bitmap subtitle reaches the subtitle frame queue";
}

}  // namespace
