// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sub_input.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/ass_context.h"
#include "media/sub_text_file.h"
#include "support/test_support.h"

namespace {

using MediaPlayer::SubtitleInput;
namespace fs = std::filesystem;

// The string is converted from UTF-8 with iconv into a buffer of 4 output bytes per input byte
// plus 8. This is enough because UTF-32 needs 4 bytes per character and every character takes at
// least one UTF-8 byte. A byte order mark is only present when the caller puts U+FEFF in the text.
std::string Encode(const std::string& utf8, const char* charset)
{
    iconv_t cd = iconv_open(charset, "UTF-8");
    std::string out(utf8.size() * 4 + 8, '\0');
    char* src = const_cast<char*>(utf8.data());
    size_t srcLeft = utf8.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // dstLeft is the unused tail of the buffer, so cutting it off leaves exactly the bytes iconv
    // wrote.
    out.resize(out.size() - dstLeft);
    return out;
}

// The text of each cue as the subtitle decoder gives it, decoded with the input's charset.
std::vector<std::string> Cues(SubtitleInput& input)
{
    std::vector<std::string> cues;
    AVFormatContext* fmt = input.Format();
    const int si = av_find_best_stream(fmt, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    AVCodecContext* ctx = nullptr;
    // When there is no subtitle stream or the decoder cannot be opened, an empty list is returned.
    if (si < 0 || MediaPlayer::OpenSubtitleDecoder(fmt->streams[si], input.Charset(), &ctx) < 0) return cues;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(fmt, pkt) >= 0) {
        AVSubtitle sub{};
        int got = 0;
        if (pkt->stream_index == si && avcodec_decode_subtitle2(ctx, &sub, &got, pkt) >= 0 && got) {
            // The decoder hands each cue over as an ASS event line in the first rectangle's ass
            // field.
            const std::string ass = sub.num_rects && sub.rects[0]->ass ? sub.rects[0]->ass : "";
            size_t pos = 0;
            // Eight commas are skipped, which is the number of fields that come before Text in
            // FFmpeg's event line. Commas inside the text survive: "...,Привет, мир" keeps
            // "Привет, мир" whole.
            for (int i = 0; i < 8 && pos != std::string::npos; ++i)
                pos = ass.find(',', pos) == std::string::npos ? std::string::npos : ass.find(',', pos) + 1;
            // A line with fewer than eight commas is kept as it is.
            cues.push_back(pos == std::string::npos ? ass : ass.substr(pos));
            avsubtitle_free(&sub);
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return cues;
}

// Both cues begin a line with a non-ASCII character.
const std::string kSrt =
    "1\n00:00:01,000 --> 00:00:02,000\nПривет, мир\n\n2\n00:00:03,000 --> 00:00:04,000\n"
    "こんにちは\n\n";
// The first expected cue contains a comma, which checks that Cues skips only the field separators.
const std::vector<std::string> kCues = {"Привет, мир", "こんにちは"};

// Regression: FFmpeg reads nothing from UTF-32, and its own UTF-16 reader dropped the tail of a non-ASCII character starting a line,
// and read nothing from UTF-16 without a mark.
TEST(SubtitleInput, Utf16IsReadThroughMemoryWithOrWithoutMark)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const struct {
        const char* name;
        std::string bytes;
        bool detect;
    } files[] = {
        {"le_bom.srt", "\xFF\xFE" + Encode(kSrt, "UTF-16LE"), false},
        {"be_bom.srt", "\xFE\xFF" + Encode(kSrt, "UTF-16BE"), true},
        {"be_nobom.srt", Encode(kSrt, "UTF-16BE"), true},
        {"le_nobom.srt", Encode(kSrt, "UTF-16LE"), true},
        {"le32_bom.srt", Encode("\uFEFF" + kSrt, "UTF-32LE"), false},
        {"be32_bom.srt", Encode("\uFEFF" + kSrt, "UTF-32BE"), true},
    };
    for (const auto& f : files) {
        const std::string path = dir + "/" + f.name;
        std::ofstream(path, std::ios::binary) << f.bytes;
        SubtitleInput input;
        ASSERT_EQ(input.Open(path, f.detect), 0) << f.name;
        // Every one of these wide encodings has to be converted in memory.
        EXPECT_TRUE(input.ConvertedInMemory()) << f.name;
        if (f.detect) {
            // With detection on, the charset must be present but empty.
            EXPECT_EQ(input.Charset(), std::optional<std::string>("")) << f.name;
        }
        EXPECT_EQ(Cues(input), kCues) << f.name;
    }
    std::filesystem::remove_all(dir);
}

// A Windows-1251 file is read straight from disk, and the detected charset is passed on to the
// decoder.
TEST(SubtitleInput, EightBitTextIsReadFromTheFileWithItsCharset)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string path = dir + "/cyr.srt";
    const std::string text =
        "1\n00:00:01,000 --> 00:00:02,000\nСъешь же ещё этих мягких французских булок, да выпей чаю.\n\n"
        "2\n00:00:03,000 --> 00:00:04,000\nПривет, как дела? Всё хорошо, спасибо.\n\n";
    std::ofstream(path, std::ios::binary) << Encode(text, "WINDOWS-1251");
    SubtitleInput input;
    ASSERT_EQ(input.Open(path, true), 0);
    // Eight-bit text is not converted in memory.
    EXPECT_FALSE(input.ConvertedInMemory());
    EXPECT_EQ(input.Charset(), std::optional<std::string>("WINDOWS-1251"));
    EXPECT_EQ(Cues(input), (std::vector<std::string>{"Съешь же ещё этих мягких французских булок, да выпей чаю.",
                                                     "Привет, как дела? Всё хорошо, спасибо."}));
    SubtitleInput plain;
    ASSERT_EQ(plain.Open(path, false), 0);
    // Without detection, no charset is reported at all.
    EXPECT_EQ(plain.Charset(), std::nullopt);
    // The same object is reused, and opening a file that does not exist returns a negative value.
    EXPECT_LT(plain.Open(dir + "/missing.srt", true), 0);
    std::filesystem::remove_all(dir);
}

// Start and end in ms and text of each event, as the player loads them into libass.
std::vector<std::string> Events(SubtitleInput& input)
{
    AVFormatContext* fmt = input.Format();
    const int si = av_find_best_stream(fmt, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    MediaPlayer::AssContext ass;
    std::vector<std::string> events;
    // The stream is loaded with a default style into a fresh AssContext, and each event is turned
    // into a "start-end text" line.
    if (si < 0 || MediaPlayer::LoadTextSubtitleStream(fmt, si, input.Charset(), {}, ass) < 0) return events;
    for (const auto& e : ass.Events())
        events.push_back(std::to_string(e.startMs) + "-" + std::to_string(e.endMs) + " " + e.text);
    return events;
}

// Files FFmpeg alone misreads or rejects, read through the tolerant step; without it, what FFmpeg makes
// of them.
TEST(SubtitleInput, QuirkyFilesAreReadTolerantly)
{
    const fs::path dir = pelmora_test::MakeTempDir();
    const struct {
        const char* name;
        std::string text;
        // tolerant lists the events read with the tolerant step. untouched lists what FFmpeg alone
        // makes of the file; when it is empty, FFmpeg rejects the file or yields nothing. In the
        // glued row, FFmpeg alone folds the second timing into the first cue's text. In the
        // nofraction row, FFmpeg alone gives both times as 0.
        std::vector<std::string> tolerant, untouched;
    } files[] = {
        {"style.vtt",
         "WEBVTT\n\nSTYLE\n::cue { color: yellow }\n\n00:00:01.000 --> 00:00:02.000\n<c.yellow>Hello</c> <b>you</b>\n",
         {"1000-2000 Hello {\\b1}you{\\b0}"},
         {}},
        {"glued.vtt",
         "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nOne\n00:00:03.000 --> 00:00:04.000\nTwo <00:00:03.500>more\n",
         {"1000-2000 One", "3000-4000 Two more"},
         {"1000-2000 One\\N00:00:03.000 -- 00:00:04.000\\NTwo more"}},
        {"nonumbers.srt",
         "\n00:00:01,000 -> 00:00:02,000\n<i>One</i>\n0:00:03.5 --> 0:00:04.25\nTwo\n",
         {"1000-2000 {\\i1}One{\\i0}", "3500-4250 Two"},
         {}},
        {"junk.sub", "Subtitles by somebody\n{1}{1}25\n{25}{50}Hello|world\n", {"1000-2000 Hello\\Nworld"}, {}},
        {"nofraction.ass",
         "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, "
         "MarginV, Effect, Text\nDialogue: ,0:00:01,0:00:02,Default,,0,0,0,,Whole seconds\n",
         {"1000-2000 Whole seconds"},
         {"0-0 Whole seconds"}},
    };
    for (const auto& f : files) {
        const std::string path = (dir / f.name).string();
        std::ofstream(path, std::ios::binary) << f.text;
        SubtitleInput input;
        ASSERT_EQ(input.Open(path, true), 0) << f.name;
        // Every file in this table must go through the tolerant step.
        EXPECT_TRUE(input.ReadTolerantly()) << f.name;
        EXPECT_EQ(Events(input), f.tolerant) << f.name;
        SubtitleInput untouched;
        // Turning tolerance off before Open gives FFmpeg the raw file.
        untouched.SetTolerant(false);
        if (untouched.Open(path, true) == 0) {
            EXPECT_EQ(Events(untouched), f.untouched) << f.name;
        } else {
            // When FFmpeg cannot open the file, the row must expect no events.
            EXPECT_TRUE(f.untouched.empty()) << f.name;
        }
    }
    fs::remove_all(dir);
}

// Regression: text converted from UTF-16 or UTF-32 was read from memory without the protocol
// whitelist, so a playlist or concat list in such a file made the reader fetch a URL or open another
// file.
TEST(SubtitleInput, ConvertedTextOpensNoOtherInput)
{
    // A loopback server that counts connections and ends each at once.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // sin_port is left at 0, so bind picks a free port, which getsockname reads back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    // Any fetch of this segment URL would show up as a counted connection.
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/seg.ts";
    std::atomic<int> connections{0};
    std::atomic<bool> done{false};
    // The 50 ms poll lets the loop notice done. Each accepted connection is closed at once and
    // counted.
    std::thread server([&] {
        while (!done) {
            pollfd pfd{listener, POLLIN, 0};
            if (poll(&pfd, 1, 50) == 1) {
                close(accept(listener, nullptr, nullptr));
                ++connections;
            }
        }
    });

    const fs::path dir = pelmora_test::MakeTempDir();
    // This is a real subtitle file; following the concat list would produce its cues.
    std::ofstream(dir / "other.srt") << kSrt;
    // The HLS playlist has a single segment at the counting server's URL.
    const std::string hls = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + url + "\n#EXT-X-ENDLIST\n";
    const std::string concat = "ffconcat version 1.0\nfile other.srt\n";
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"list.m3u8", Encode("\uFEFF" + hls, "UTF-16LE")},
        {"list32.m3u8", Encode("\uFEFF" + hls, "UTF-32BE")},
        {"concat.srt", Encode("\uFEFF" + concat, "UTF-32LE")},
        {"concat16.srt", Encode(concat, "UTF-16BE")},
    };
    for (const auto& f : files) {
        const std::string path = (dir / f.name).string();
        std::ofstream(path, std::ios::binary) << f.bytes;
        SubtitleInput input;
        // Open may fail or succeed. When it succeeds, no cue may come from the segment or from
        // other.srt.
        if (input.Open(path, true) == 0) {
            EXPECT_TRUE(Cues(input).empty()) << f.name;
        }
        // These files must take the in-memory path whether or not Open succeeded.
        EXPECT_TRUE(input.ConvertedInMemory()) << f.name;
    }
    // The server thread is stopped and joined before the count is read.
    done = true;
    server.join();
    close(listener);
    EXPECT_EQ(connections, 0) << "the reader connected to " << url;
    fs::remove_all(dir);
}

}  // namespace
