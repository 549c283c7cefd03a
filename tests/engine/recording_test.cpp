// SPDX-License-Identifier: GPL-3.0-or-later
// Recording through the engine: the read loop feeds the recorder while playback goes on, from a
// file and from an HTTP stream, and every file ends with its trailer.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "engine/recorder.h"
#include "engine_harness.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

using namespace MediaPlayer;
using pelmora_test::EngineHarness;
using pelmora_test::Fixture;
namespace fs = std::filesystem;

namespace {

struct Probe {
    bool ok = false;
    double seconds = 0;
    std::vector<AVCodecID> codecs;
};

Probe ProbeFile(const std::string& path)
{
    Probe probe;
    AVFormatContext* c = nullptr;
    if (avformat_open_input(&c, path.c_str(), nullptr, nullptr) < 0) return probe;
    if (avformat_find_stream_info(c, nullptr) >= 0) {
        probe.ok = true;
        probe.seconds = c->duration / 1e6;
        for (unsigned i = 0; i < c->nb_streams; ++i) probe.codecs.push_back(c->streams[i]->codecpar->codec_id);
    }
    avformat_close_input(&c);
    return probe;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

class EngineRecording : public pelmora_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folder = pelmora_test::MakeTempDir();
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string folder;
};

TEST_F(EngineRecording, RecordsWhilePlayingAndClosingTheEngineWritesTheTrailer)
{
    auto h = std::make_unique<EngineHarness>(sdl.window);
    ASSERT_TRUE(h->Start(Fixture("rec/h264_aac.mp4")));
    EXPECT_FALSE(h->engine->StartRecording(folder));  // nothing chosen yet
    ASSERT_TRUE(h->RunUntilMessage(kMsgPlaying, 10));
    ASSERT_TRUE(h->engine->StartRecording(folder));
    EXPECT_TRUE(h->engine->IsRecording());
    h->PlayFor(1.5);
    h.reset();  // closing the media with the recording running

    const auto files = FilesIn(folder);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_search(files[0], std::regex(R"(/plm_News_ 24_7_\d{4}(-\d\d){5}\.mp4$)"))) << files[0];
    const Probe probe = ProbeFile(files[0]);
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.codecs, (std::vector<AVCodecID>{AV_CODEC_ID_H264, AV_CODEC_ID_AAC}));
    EXPECT_GT(probe.seconds, 0.8);
}

// Regression: Ctrl+R saved the packets read ahead of the picture (not what was on screen), from no
// key frame, with only the played tracks.
TEST_F(EngineRecording, RecordsWhatIsOnScreenFromAKeyFrameWithEveryTrack)
{
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(Fixture("multi.mkv")));  // key frames every second; two audio, two subtitle tracks
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    h.RunUntil([&](const pelmora_test::ReceivedMessage&) { return h.engine->Position() >= 2.3; }, 10);
    ASSERT_TRUE(h.engine->StartRecording(folder));
    h.PlayFor(0.8);
    int german = -1;
    for (int p = 0; p < h.engine->Tracks().Size(); ++p) {
        CStreamList entry;
        if (h.engine->Tracks().Get(p, &entry) && entry.media_type == kTrackAudio && entry.stream_index == 2) german = p;
    }
    ASSERT_TRUE(h.engine->SwitchTrack(kTrackAudio, german));  // the file keeps both
    h.PlayFor(0.8);
    const double stopped = h.engine->Position();
    h.engine->StopRecording();

    AVFormatContext* c = nullptr;
    ASSERT_GE(avformat_open_input(&c, h.engine->RecorderState().Path().c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(c, nullptr), 0);
    std::vector<std::string> tracks;
    for (unsigned i = 0; i < c->nb_streams; ++i) {
        const AVDictionaryEntry* language = av_dict_get(c->streams[i]->metadata, "language", nullptr, 0);
        tracks.push_back(std::string(av_get_media_type_string(c->streams[i]->codecpar->codec_type)) + ":" +
                         (language ? language->value : ""));
    }
    EXPECT_EQ(tracks, (std::vector<std::string>{"video:", "audio:eng", "audio:ger", "subtitle:eng", "subtitle:ger"}));
    // The pictures: from the key frame at 2 s (at or before the picture on screen) to the picture at
    // the stop, each once, the first one decoding on its own.
    AVPacket* packet = av_packet_alloc();
    bool first = true, first_key = false;
    int pictures = 0;
    while (av_read_frame(c, packet) >= 0) {
        if (c->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            if (first) first_key = packet->flags & AV_PKT_FLAG_KEY;
            first = false;
            ++pictures;
        }
        av_packet_unref(packet);
    }
    EXPECT_TRUE(first_key) << "the file starts with a picture that decodes";
    EXPECT_NEAR(pictures / 25.0, stopped - 2.0, 0.4);
    av_packet_free(&packet);
    avformat_close_input(&c);
}

TEST_F(EngineRecording, HttpStreamAndASecondStartClosesTheFirstFile)
{
    std::ifstream in(Fixture("rec/stream.mp4"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    pelmora_test::HttpTestServer server(
        [&](const pelmora_test::HttpTestRequest&, pelmora_test::HttpTestConnection& connection) {
            connection.Respond(200, bytes, {"Content-Type: video/mp4"});
        });
    EngineHarness h(sdl.window);
    ASSERT_TRUE(h.Start(server.Url("/stream.mp4")));
    ASSERT_TRUE(h.RunUntilMessage(kMsgPlaying, 10));
    ASSERT_TRUE(h.engine->StartRecording(folder));
    const std::string first = h.engine->RecorderState().Path();
    EXPECT_NE(first.find("/plm_Evening News_"), std::string::npos) << first;
    h.PlayFor(2.5);
    ASSERT_TRUE(h.engine->StartRecording(folder));
    const std::string second = h.engine->RecorderState().Path();
    EXPECT_NE(first, second);
    // The first file is complete while the second is still being written.
    const Probe one = ProbeFile(first);
    ASSERT_TRUE(one.ok) << first;
    EXPECT_EQ(one.codecs, (std::vector<AVCodecID>{AV_CODEC_ID_H264, AV_CODEC_ID_AAC}));
    // Without byte ranges reading cannot go back: the file begins at the first key frame read
    // after the start, ahead of the picture then on screen.
    EXPECT_GT(one.seconds, 0.0);

    ASSERT_TRUE(h.RunUntilMessage(kMsgEnded, 20));
    h.engine->StopRecording();
    EXPECT_FALSE(h.engine->IsRecording());
    const Probe two = ProbeFile(second);
    ASSERT_TRUE(two.ok) << second;
    EXPECT_GT(two.seconds, 1.0);
    // Every packet read after the first start went into one of the two files, and none twice
    // (what was read ahead before the first start is not in them).
    EXPECT_GT(one.seconds + two.seconds, 5.0);
    EXPECT_LT(one.seconds + two.seconds, 8.5);
    EXPECT_EQ(FilesIn(folder).size(), 2u);
}

}  // namespace
