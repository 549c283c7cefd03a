// SPDX-License-Identifier: GPL-3.0-or-later
// Opening, stream choice, seeking, looping and teardown through the engine's own interface.
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/avutil.h>
}

#include "engine/pelmora_engine.h"
#include "engine_harness.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;

namespace {

class ReadThreadTest : public pelmora_test::EngineTest {};

TEST_F(ReadThreadTest, OpensInOrderAndQueuesPacketsOfEachChosenStream)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("small.mp4")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.3);
    ASSERT_GE(h.history.size(), 3u);
    EXPECT_EQ(h.history[0].what, kMsgQueueStarted);
    EXPECT_EQ(h.history[1].what, kMsgInputOpened);
    EXPECT_EQ(h.history[2].what, kMsgPlaying);
    EXPECT_TRUE(h.Saw(kMsgRefresh));
    auto& stats = h.engine->Stats();
    EXPECT_GT(stats.packets_queued[kTrackVideo].load(), 0);
    EXPECT_GT(stats.packets_queued[kTrackAudio].load(), 0);
    EXPECT_TRUE(h.engine->State() & kStatePlaying);
    EXPECT_TRUE(h.engine->State() & kStateOpened);
    EXPECT_GE(h.engine->CurrentTrack(kTrackVideo), 0);
    EXPECT_GE(h.engine->CurrentTrack(kTrackAudio), 0);
    EXPECT_EQ(h.engine->Duration() / 100000, 40);
}

TEST_F(ReadThreadTest, PlaysToTheEndAndPostsEndWithEof)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.start_time = 3000000;
    ASSERT_TRUE(h.Start(Fixture("small.mp4"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgEnded, 15));
    EXPECT_EQ(h.Last(kMsgEnded)->arg1, 1);
    EXPECT_EQ(h.Last(kMsgEnded)->arg2, AVERROR_EOF);
    EXPECT_GT(h.engine->Stats().shown.load(), 0);
}

struct LanguageCase {
    const char* name;
    const char* preferred;
    int wanted_audio;
    const char* expected_language;
};

class StreamChoiceTest : public ReadThreadTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(StreamChoiceTest, ChoosesTheAudioTrack)
{
    const LanguageCase& c = GetParam();
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.preferred_audio_languages = c.preferred;
    options.wanted_audio = c.wanted_audio;
    ASSERT_TRUE(h.Start(Fixture("multi.mkv"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    CStreamList entry;
    ASSERT_TRUE(h.engine->Tracks().Get(h.engine->CurrentTrack(kTrackAudio), &entry));
    EXPECT_EQ(entry.language, c.expected_language);
    EXPECT_GE(h.engine->CurrentTrack(kTrackSubtitle), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, StreamChoiceTest,
                         ::testing::Values(LanguageCase{"Default", "", -1, "eng"},
                                           LanguageCase{"PreferredGerman", "ger", -1, "ger"},
                                           LanguageCase{"FirstListedWins", "fre, GER,eng", -1, "ger"},
                                           LanguageCase{"UnknownFallsBack", "jpn", -1, "eng"},
                                           LanguageCase{"WantedIndexBeatsLanguage", "eng", 2, "ger"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadThreadTest, TrackListNamesEveryStream)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("multi.mkv")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    auto tracks = h.engine->Tracks().Snapshot();
    ASSERT_EQ(tracks.size(), 5u);
    EXPECT_EQ(tracks[1].display_name, "Track 1 [English]");
    EXPECT_EQ(tracks[2].display_name, "Track 2 [German]");
    EXPECT_EQ(tracks[4].media_type, kTrackSubtitle);
    EXPECT_EQ(tracks[4].display_name, "Track 2 [German]");
}

TEST_F(ReadThreadTest, VideoDisabledGivesNoSubtitleEither)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.video_disabled = true;
    ASSERT_TRUE(h.Start(Fixture("multi.mkv"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    EXPECT_EQ(h.engine->CurrentTrack(kTrackVideo), -1);
    EXPECT_EQ(h.engine->CurrentTrack(kTrackSubtitle), -1);
    EXPECT_GE(h.engine->CurrentTrack(kTrackAudio), 0);
}

// Guards against other threads reading the input's stream and program arrays while the read thread
// adds to them (a programme table that changes mid-file moves those arrays): the information sheet,
// the menus and the recorder read the copy the read thread publishes. Also run under ThreadSanitizer.
TEST_F(ReadThreadTest, StreamsAddedMidFileReachTheOverviewWhileOthersReadIt)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.start_time = 10000000;  // the table changes at 12 s
    // As on a live stream: the end of the input is not looked at for its duration (which would find
    // the added stream at the open already).
    options.format_options["skip_estimate_duration_from_pts"] = "1";
    ASSERT_TRUE(h.Start(Fixture("pmt_change.ts"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    const std::shared_ptr<const InputOverview> first = h.engine->Overview();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->streams.size(), 1u);
    EXPECT_EQ(first->programs.size(), 1u);
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> streams{0};
    // The sheet refreshed over and over on another thread, as the interface does.
    std::thread reader([&] {
        while (!stop) {
            const auto overview = h.engine->Overview();
            std::size_t listed = 0;
            for (const ProgramOverview& program : overview->programs) listed += program.stream_indexes.size();
            for (const StreamOverview& stream : overview->streams) listed += stream.metadata.size() + stream.width;
            streams = overview->streams.size();
            (void)listed;
        }
    });
    for (int i = 0; i < 300 && streams < 2; ++i) h.PlayFor(0.05);
    stop = true;
    reader.join();
    const auto last = h.engine->Overview();
    ASSERT_EQ(last->streams.size(), 2u);
    EXPECT_EQ(last->streams[1].media_type, AVMEDIA_TYPE_AUDIO);
    ASSERT_EQ(last->programs.size(), 1u);
    EXPECT_EQ(last->programs[0].stream_indexes.size(), 2u);
    EXPECT_EQ(first->streams.size(), 1u);  // a copy handed out earlier stays as it was
}

// Seeks: the first packet read after the seek lies before the target by at most the keyframe distance
// (one second; Matroska resumes at the start of the cluster).
struct SeekCase {
    const char* name;
    const char* fixture;
    std::function<void(Pelmora*)> seek;
    int expected_seconds;  // first argument of 105
    double landing_min, landing_max;
};

class SeekTest : public ReadThreadTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(SeekTest, LandsNearTheTarget)
{
    const SeekCase& c = GetParam();
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture(c.fixture)));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    // Chapter steps start from the master clock: wait until it runs (slow on a loaded machine).
    for (int i = 0; i < 100 && std::isnan(h.engine->Position()); ++i) h.PlayFor(0.05);
    h.PlayFor(0.2);
    c.seek(h.engine.get());
    ASSERT_TRUE(h.RunUntilMessage(kMsgSeekDone, 10));
    EXPECT_EQ(h.Last(kMsgSeekDone)->arg1, c.expected_seconds);
    EXPECT_GE(h.Last(kMsgSeekDone)->arg2, 0);
    h.PlayFor(0.3);
    double landing = h.engine->Stats().first_packet_after_seek_us / 1e6;
    EXPECT_GE(landing, c.landing_min);
    EXPECT_LE(landing, c.landing_max);
    EXPECT_FALSE(h.engine->State() & kStateSeekPending);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SeekTest,
    ::testing::Values(
        SeekCase{"SeekTo", "multi.mkv", [](Pelmora* e) { e->SeekTo(3500000); }, 3, 2.4, 3.6},
        SeekCase{"SeekRelativeForward", "multi.mkv", [](Pelmora* e) { e->SeekRelative(2.0, 1.0); }, 3, 1.9, 3.1},
        SeekCase{"SeekRelativeBeforeStart", "multi.mkv", [](Pelmora* e) { e->SeekRelative(-10.0, 1.0); }, 0, 0, 0.1},
        SeekCase{"NextChapter", "multi.mkv", [](Pelmora* e) { e->SeekChapter(600, 1); }, 2, 0.9, 2.1},
        // Regression: the chapter start is absolute, and the start time (5 s) was added a second time.
        SeekCase{"NextChapterAfterAStartTime", "offset_chapters.mkv", [](Pelmora* e) { e->SeekChapter(600, 1); }, 7,
                 5.9, 7.1},
        SeekCase{"NoChaptersSeeksBy600", "small.mp4", [](Pelmora* e) { e->SeekChapter(600, 1); }, 600, 2.9, 4.1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReadThreadTest, LoopRestartsAtTheStartWithoutEnding)
{
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.loop = true;
    options.start_time = 3500000;
    ASSERT_TRUE(h.Start(Fixture("small.mp4"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    // The start position is the first seek; the loop is the second, back to 0.
    ASSERT_TRUE(h.RunUntil([](const auto& m) { return m.what == kMsgSeekDone && m.arg1 == 0; }, 10));
    h.PlayFor(0.5);
    EXPECT_FALSE(h.Saw(kMsgEnded));
    double position = h.engine->Position();
    EXPECT_LT(position, 2.0);
}

TEST_F(ReadThreadTest, DestroyIsPromptInEveryState)
{
    using clock = std::chrono::steady_clock;
    {  // never opened
        auto start = clock::now();
        {
            PelmoraEngine engine(sdl.window, nullptr);
        }
        EXPECT_LT(pelmora_test::SecondsSince(start), 1.0);
    }
    {  // open failed
        EngineHarness h(sdl.window);
        ASSERT_TRUE(h.Start(Fixture("missing.mp4")));
        ASSERT_TRUE(h.RunUntilMessage(kMsgEnded, 10));
        auto start = clock::now();
        h.engine.reset();
        EXPECT_LT(pelmora_test::SecondsSince(start), 1.0);
    }
    {  // playing, while the refresh requests keep coming
        EngineHarness h(sdl.window);
        ASSERT_TRUE(h.Start(Fixture("hd1080.mp4")));
        ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
        h.PlayFor(0.2);
        auto start = clock::now();
        h.engine.reset();
        EXPECT_LT(pelmora_test::SecondsSince(start), 1.0);
    }
    {  // at the end
        EngineHarness h(sdl.window);
        PelmoraOptions options;
        options.start_time = 3800000;
        ASSERT_TRUE(h.Start(Fixture("small.mp4"), options));
        ASSERT_TRUE(h.RunUntilMessage(kMsgEnded, 10));
        auto start = clock::now();
        h.engine.reset();
        EXPECT_LT(pelmora_test::SecondsSince(start), 1.0);
    }
}

TEST_F(ReadThreadTest, CloseRunsOnceAndStopsCommands)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("small.mp4")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.engine->Close();
    EXPECT_EQ(h.engine->State() & 9, 9);
    EXPECT_FALSE(h.engine->Usable());
    h.engine->TogglePause();  // no effect once closing
    EXPECT_FALSE(h.engine->State() & kStatePausedByUser);
    h.engine->Close();  // finds the closing bit and does nothing
    EXPECT_EQ(h.engine->Messages().Post(kMsgRefresh), -1);
}

TEST_F(ReadThreadTest, OpenWithoutWindowFails)
{
    PelmoraEngine engine(nullptr, nullptr);
    engine.SetInput(Fixture("small.mp4"));
    EXPECT_FALSE(engine.StartMessageLoop(nullptr));
    EXPECT_FALSE(engine.Open());
}

TEST_F(ReadThreadTest, PauseHoldsThePosition)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("small.mp4")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.5);
    h.engine->TogglePause();
    EXPECT_TRUE(h.engine->State() & kStatePausedByUser);
    double before = h.engine->Position();
    h.PlayFor(0.5);
    EXPECT_NEAR(h.engine->Position(), before, 0.05);
    h.engine->TogglePause();
    h.PlayFor(0.5);
    EXPECT_GT(h.engine->Position(), before + 0.3);
}

}  // namespace

namespace {

TEST_F(ReadThreadTest, SwitchingAudioKeepsThePosition)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("multi.mkv")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(1.0);
    int current = h.engine->CurrentTrack(kTrackAudio);
    EXPECT_FALSE(h.engine->SwitchTrack(kTrackAudio, current));
    int german = -1;
    auto tracks = h.engine->Tracks().Snapshot();
    for (size_t i = 0; i < tracks.size(); ++i)
        if (tracks[i].media_type == kTrackAudio && tracks[i].language == "ger") german = static_cast<int>(i);
    ASSERT_GE(german, 0);
    double before = h.engine->Position();
    ASSERT_TRUE(h.engine->SwitchTrack(kTrackAudio, german));
    EXPECT_EQ(h.engine->CurrentTrack(kTrackAudio), german);
    ASSERT_TRUE(h.RunUntilMessage(kMsgSeekDone, 10));
    EXPECT_EQ(h.Last(kMsgSeekDone)->arg1, static_cast<int>(before));
    h.PlayFor(0.5);
    EXPECT_NEAR(h.engine->Position(), before + 0.5, 0.5);
}

TEST_F(ReadThreadTest, StepAndSeekWhilePausedShowOnePictureAndStayPaused)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("small.mp4")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.PlayFor(0.5);
    h.engine->TogglePause();
    h.PlayFor(0.2);
    int shown = h.engine->Stats().shown;
    ASSERT_TRUE(h.engine->StepFrame());
    h.engine->RequestRedraw();
    h.PlayFor(0.3);
    EXPECT_EQ(h.engine->Stats().shown.load(), shown + 1);
    EXPECT_TRUE(h.engine->Paused());
    h.engine->SeekTo(2000000);
    ASSERT_TRUE(h.RunUntilMessage(kMsgSeekDone, 10));
    h.PlayFor(0.5);
    EXPECT_EQ(h.engine->Stats().shown.load(), shown + 2);
    EXPECT_TRUE(h.engine->Paused());
    EXPECT_TRUE(h.engine->State() & kStatePausedByUser);
    EXPECT_NEAR(h.engine->VideoClock().Pts(), 2.0, 0.05);
}

}  // namespace

namespace {

// Regression: from a server without byte ranges a resume or a seek left the picture running 15-20 s
// ahead of the clock at half speed, and the stream ended early. Such an input refuses seeks and
// resume, and plays its data to the end.
TEST_F(ReadThreadTest, AnInputThatCannotSeekRefusesSeeksAndResume)
{
    std::ifstream in(Fixture("rec/stream.mp4"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    pelmora_test::HttpTestServer server(  // answers every request with the whole file: no ranges
        [&](const pelmora_test::HttpTestRequest&, pelmora_test::HttpTestConnection& c) {
            c.Respond(200, bytes, {"Content-Type: video/mp4"});
        });
    EngineHarness h(sdl.window);
    PelmoraOptions options;
    options.start_time = 4'000'000;  // a resume position
    ASSERT_TRUE(h.Start(server.Url("/stream.mp4"), options));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    EXPECT_FALSE(h.engine->CanSeek());
    h.PlayFor(1.0);
    EXPECT_LT(h.engine->Position(), 2.5) << "no resume";
    h.engine->SeekTo(6'000'000);
    h.PlayFor(1.0);
    EXPECT_LT(h.engine->Position(), 3.5) << "the seek is refused";
    ASSERT_TRUE(h.RunUntilMessage(kMsgEnded, 20));
    EXPECT_EQ(h.Last(kMsgEnded)->arg2, AVERROR_EOF);
    EXPECT_GT(h.engine->Stats().shown, 150) << "every picture of the 8 s, at 25 a second, up to drops";
}

}  // namespace
