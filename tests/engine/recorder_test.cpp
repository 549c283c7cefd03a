// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder on real inputs: container choice, streams copied without re-encoding, file names,
// time stamps across jumps, and a file that stops being writable.
#include <sys/resource.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/demuxer.h"
#include "engine/recorder.h"
#include "engine_harness.h"
#include "support/test_support.h"

using namespace MediaPlayer;
namespace fs = std::filesystem;

namespace {

// avformat_close_input needs the address of a pointer and clears it, so the deleter hands over its
// own copy and leaves the unique_ptr's stored pointer alone.
struct InputDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputDeleter>;

// Opens a finished recording to check it; returns empty if either opening or stream probing fails.
Input OpenFile(const std::string& path)
{
    AVFormatContext* c = nullptr;
    if (avformat_open_input(&c, path.c_str(), nullptr, nullptr) < 0) return nullptr;
    Input input(c);
    // Here the Input already owns the context, so returning nullptr destroys it and closes the
    // file.
    if (avformat_find_stream_info(c, nullptr) < 0) return nullptr;
    return input;
}

// The streams the engine would play: best audio, and best video unless it is a cover picture.
std::vector<int> PlayedStreams(AVFormatContext* c)
{
    std::vector<int> streams;
    // av_find_best_stream gives a negative value when the input has no stream of that type, so
    // audio-only inputs yield one index.
    int a = av_find_best_stream(c, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    int v = av_find_best_stream(c, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (a >= 0) streams.push_back(a);
    // A cover picture is left out, which is why the FLAC-with-cover rows expect a single FLAC
    // stream in the output.
    if (v >= 0 && !(c->streams[v]->disposition & AV_DISPOSITION_ATTACHED_PIC)) streams.push_back(v);
    return streams;
}

// directory_iterator has no fixed order; sorting makes the list the same from run to run.
std::vector<fs::path> FilesIn(const std::string& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Each test gets a fresh temporary folder, removed afterwards, and a log capture so messages can
// be checked.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pelmora_test::LogCapture::Install();
        folder = pelmora_test::MakeTempDir();
    }
    void TearDown() override { fs::remove_all(folder); }

    bool Open(const std::string& fixture)
    {
        // True only if both opening and probing succeed; the && skips probing when opening fails.
        input = std::make_unique<Demuxer>(1, -1);
        return input->OpenInput(pelmora_test::Fixture(fixture), nullptr, nullptr) >= 0 &&
               input->FindStreamInfo(nullptr) >= 0;
    }
    // Reads packets from the input into the recorder, as the read loop does for the played streams.
    int Feed(Recorder& recorder, double until_seconds = 1e9)
    {
        // The packet is allocated once and reused; each pass unrefs it before the next read.
        AVPacket* packet = av_packet_alloc();
        std::vector<int> played = PlayedStreams(input->Context());
        int written = 0;
        while (input->ReadPacket(packet) >= 0) {
            const AVStream* s = input->Context()->streams[packet->stream_index];
            // Worked first, since unref clears the fields. With time base 1/1000, pts 1520 gives
            // 1.52 s > 1.5, so that packet is still written and then the loop stops. A packet
            // without pts never counts as past the limit.
            const bool past = packet->pts != AV_NOPTS_VALUE && packet->pts * av_q2d(s->time_base) > until_seconds;
            // Packets of unplayed streams never reach the recorder; only writes that return 0 are
            // counted.
            if (std::find(played.begin(), played.end(), packet->stream_index) != played.end() &&
                recorder.WritePacket(packet) == 0)
                ++written;
            recorder.WriteDue(NAN);  // played at once
            av_packet_unref(packet);
            if (past) break;
        }
        av_packet_free(&packet);
        return written;
    }

    // Output folder, made in SetUp and removed with everything in it in TearDown.
    std::string folder;
    std::unique_ptr<Demuxer> input;
};

// One row of the container table; codecs lists the output's streams in the order the file must
// hold them.
struct ContainerCase {
    const char* name;
    const char* fixture;
    const char* extension;  // nullptr: nothing may be recorded
    std::vector<AVCodecID> codecs;
};

// Runs the same test once for each ContainerCase below, with the fixture's folder and demuxer.
class ContainerTable : public RecorderTest, public ::testing::WithParamInterface<ContainerCase> {};

TEST_P(ContainerTable, RecordsThePlayedStreamsIntoTheChosenContainer)
{
    const ContainerCase& c = GetParam();
    ASSERT_TRUE(Open(std::string("rec/") + c.fixture));
    Recorder recorder;
    // The recorder is given the demuxer, a summary of the input, the target folder and the indices
    // of the played streams.
    const bool started =
        recorder.Start(input.get(), InputOverview::Of(input->Context()), folder, PlayedStreams(input->Context()));
    // A row without an extension must start nothing, log why, and leave the folder empty.
    if (!c.extension) {
        EXPECT_FALSE(started);
        EXPECT_TRUE(pelmora_test::LogCapture::Contains("Could not find any suitable muxer for recorder!"));
        EXPECT_TRUE(FilesIn(folder).empty());
        return;
    }
    // On failure the whole captured log is printed to show why Start refused.
    ASSERT_TRUE(started) << pelmora_test::LogCapture::All();
    EXPECT_TRUE(recorder.Recording());
    EXPECT_GT(Feed(recorder), 10);
    recorder.Stop();
    EXPECT_FALSE(recorder.Recording());

    // Exactly one file must exist, with the row's extension and the same path the recorder
    // reports.
    const auto files = FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), std::string(".") + c.extension);
    EXPECT_EQ(files[0], fs::path(recorder.Path()));
    Input output = OpenFile(files[0]);
    ASSERT_TRUE(output) << files[0];
    std::vector<AVCodecID> codecs;
    for (unsigned i = 0; i < output->nb_streams; ++i) codecs.push_back(output->streams[i]->codecpar->codec_id);
    EXPECT_EQ(codecs, c.codecs);
    // duration is in microseconds (AV_TIME_BASE), so /1e6 gives seconds, checked against the 2 s
    // clip.
    EXPECT_NEAR(output->duration / 1e6, 2.0, 0.5);
}

// The lambda turns each row's name into the test name, e.g. Inputs/ContainerTable.…/Mp3.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ContainerTable,
    ::testing::Values(
        ContainerCase{"Mp3", "audio.mp3", "mp3", {AV_CODEC_ID_MP3}},
        ContainerCase{"Aac", "audio.aac", "aac", {AV_CODEC_ID_AAC}},
        ContainerCase{"Mp2OwnMuxer", "audio.mp2", "mp2", {AV_CODEC_ID_MP2}},
        ContainerCase{"FlacPngCoverGoesToOgg", "png_cover.flac", "ogg", {AV_CODEC_ID_FLAC}},
        ContainerCase{"FlacJpegCover", "jpeg_cover.flac", "ogg", {AV_CODEC_ID_FLAC}},
        ContainerCase{"Vp9Opus", "vp9_opus.webm", "webm", {AV_CODEC_ID_VP9, AV_CODEC_ID_OPUS}},
        ContainerCase{"Mpeg2Ts", "mpeg2.ts", "mpg", {AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_MP2}},
        ContainerCase{
            "RefusedHeaderFallsBackToMatroska", "mpeg2_aac.ts", "mkv", {AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_AAC}},
        ContainerCase{"UnplayedFlacTrackLeftOut", "two_audio.mkv", "mp4", {AV_CODEC_ID_H264, AV_CODEC_ID_AAC}},
        ContainerCase{"NoRow", "no_row.mkv", nullptr, {}}),
    [](const auto& info) { return info.param.name; });

TEST(RecorderFileName, TitleCharactersReplacedOrUntitled)
{
    // Value-initialised, so seconds are 0. tm_year counts from 1900 (120 is 2020) and tm_mon from
    // 0 (4 is May), giving 2020-05-01-18-30-00.
    std::tm when{};
    when.tm_year = 120;
    when.tm_mon = 4;
    when.tm_mday = 1;
    when.tm_hour = 18;
    when.tm_min = 30;
    // ':' and '/' become '_' while the space is kept; an empty title becomes "recorded_media".
    EXPECT_EQ(Recorder::FileName("News: 24/7", when, "mp4"), "plm_News_ 24_7_2020-05-01-18-30-00.mp4");
    EXPECT_EQ(Recorder::FileName("a<b>c\"d\\e|f?g*h", when, "ts"), "plm_a_b_c_d_e_f_g_h_2020-05-01-18-30-00.ts");
    EXPECT_EQ(Recorder::FileName("", when, "mp3"), "plm_recorded_media_2020-05-01-18-30-00.mp3");
}

TEST_F(RecorderTest, StartingAgainClosesTheFirstFileAndNeverOverwrites)
{
    ASSERT_TRUE(Open("rec/h264_aac.mp4"));
    Recorder recorder;
    const auto played = PlayedStreams(input->Context());
    ASSERT_TRUE(recorder.Start(input.get(), InputOverview::Of(input->Context()), folder, played));
    const std::string first = recorder.Path();
    // The expected name is the input's title after the same replacement shown in the file-name
    // test.
    EXPECT_NE(first.find("/plm_News_ 24_7_"), std::string::npos) << first;
    Feed(recorder, 1.5);
    // Within the same second: a name of its own.
    ASSERT_TRUE(recorder.Start(input.get(), InputOverview::Of(input->Context()), folder, played));
    const std::string second = recorder.Path();
    EXPECT_NE(second, first);
    Feed(recorder);
    recorder.Stop();

    // The first file must already be complete and readable after the second Start, with no Stop in
    // between.
    Input one = OpenFile(first);
    ASSERT_TRUE(one) << "first file unreadable: no trailer";
    EXPECT_NEAR(one->duration / 1e6, 1.5, 0.3);
    Input two = OpenFile(second);
    ASSERT_TRUE(two);
    EXPECT_NEAR(two->duration / 1e6, 2.0, 0.3);  // starts at 0, not at 1.5 s, from the key frame at 2 s
    EXPECT_EQ(FilesIn(folder).size(), 2u);
}

TEST_F(RecorderTest, TimeKeepsRisingAcrossAJumpBack)
{
    ASSERT_TRUE(Open("rec/h264_aac.mp4"));
    Recorder recorder;
    ASSERT_TRUE(
        recorder.Start(input.get(), InputOverview::Of(input->Context()), folder, PlayedStreams(input->Context())));
    // About 2 s of packets are written before the jump back.
    Feed(recorder, 2.0);
    // Loop back to the start, as repeat-one does.
    recorder.Discontinuity();
    ASSERT_GE(avformat_seek_file(input->Context(), -1, INT64_MIN, 0, 0, 0), 0);
    const int after = Feed(recorder, 2.0);
    EXPECT_GT(after, 50);
    recorder.Stop();
    Input output = OpenFile(recorder.Path());
    ASSERT_TRUE(output);
    // The output is 2 s before the jump plus 2 s after it, about 4 s in all.
    EXPECT_NEAR(output->duration / 1e6, 4.0, 0.5);
    EXPECT_FALSE(pelmora_test::LogCapture::Contains("non monotonically"));
}

// Regression: after the input's clock went back without a seek, every later packet was dropped as
// "not rising" while the recording went on.
TEST_F(RecorderTest, AClockJumpBackWithoutASeekIsRebased)
{
    // The input's clock goes back on its own; no Discontinuity call and no seek are made here.
    ASSERT_TRUE(Open("rec/clock_jump.ts"));
    Recorder recorder;
    ASSERT_TRUE(
        recorder.Start(input.get(), InputOverview::Of(input->Context()), folder, PlayedStreams(input->Context())));
    Feed(recorder);
    recorder.Stop();
    Input output = OpenFile(recorder.Path());
    ASSERT_TRUE(output);
    EXPECT_NEAR(output->duration / 1e6, 4.0, 0.5);
    int video = av_find_best_stream(output.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    ASSERT_GE(video, 0);
    int pictures = 0;
    AVPacket* packet = av_packet_alloc();
    // Counts the video packets in the output to show that both halves of the input were kept.
    while (av_read_frame(output.get(), packet) >= 0) {
        pictures += packet->stream_index == video;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    EXPECT_GE(pictures, 95);  // both halves, 50 pictures each
}

// Regression: the file ended with what the reader had read ahead of the picture on screen.
TEST_F(RecorderTest, StopEndsAtThePictureOnScreen)
{
    ASSERT_TRUE(Open("rec/h264_aac.mp4"));
    Recorder recorder;
    ASSERT_TRUE(
        recorder.Start(input.get(), InputOverview::Of(input->Context()), folder, PlayedStreams(input->Context())));
    AVPacket* packet = av_packet_alloc();
    // Everything is written and WriteDue is never called, so only the time given to Stop limits
    // what the file keeps.
    while (input->ReadPacket(packet) >= 0) {  // read ahead to the end, as far as the recorder knows
        recorder.WritePacket(packet);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    recorder.Stop(1.5);
    Input output = OpenFile(recorder.Path());
    ASSERT_TRUE(output);
    EXPECT_NEAR(output->duration / 1e6, 1.5, 0.2);
}

TEST_F(RecorderTest, AFolderThatCannotHoldFilesStartsNothing)
{
    ASSERT_TRUE(Open("rec/audio.mp3"));
    Recorder recorder;
    // A regular file is passed as the folder; Start must fail, log it, and leave that file as the
    // folder's only entry.
    std::ofstream(folder + "/file") << "x";
    EXPECT_FALSE(recorder.Start(input.get(), InputOverview::Of(input->Context()), folder + "/file",
                                PlayedStreams(input->Context())));
    EXPECT_FALSE(recorder.Recording());
    EXPECT_TRUE(pelmora_test::LogCapture::Contains("could not open"));
    EXPECT_EQ(FilesIn(folder).size(), 1u);
}

TEST_F(RecorderTest, AFullDiskEndsTheRecording)
{
    ASSERT_TRUE(Open("rec/h264_aac.mp4"));
    Recorder recorder;
    ASSERT_TRUE(
        recorder.Start(input.get(), InputOverview::Of(input->Context()), folder, PlayedStreams(input->Context())));
    // Files of this process may not grow past 20 kB: writes fail as on a full disk. The clip is
    // played over and over, so more than the output's buffer is written.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so the saved old limits can be put back afterwards.
    small.rlim_cur = 20000;
    setrlimit(RLIMIT_FSIZE, &small);
    // At most six passes through the clip, ending early once the recorder has given up.
    for (int round = 0; round < 6 && recorder.Recording(); ++round) {
        recorder.Discontinuity();
        avformat_seek_file(input->Context(), -1, INT64_MIN, 0, 0, 0);
        Feed(recorder);
    }
    // The old limit is restored before any check, so gtest's output and the later tests can write
    // freely.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(recorder.Recording());
    // Failure holds the negative error code of the write that ended the recording.
    EXPECT_LT(recorder.Failure(), 0);
    EXPECT_TRUE(pelmora_test::LogCapture::Contains("Recording stopped"));
    // Stop is still called after the failure; the test expects it to do no harm.
    recorder.Stop();
}

}  // namespace
