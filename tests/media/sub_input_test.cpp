#include "media/sub_input.h"

#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/sub_text_file.h"
#include "support/test_support.h"

namespace {

using MediaPlayer::SubtitleInput;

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
    if (si < 0 || MediaPlayer::OpenSubtitleDecoder(fmt->streams[si], input.Charset(), &ctx) < 0) return cues;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(fmt, pkt) >= 0) {
        AVSubtitle sub{};
        int got = 0;
        if (pkt->stream_index == si && avcodec_decode_subtitle2(ctx, &sub, &got, pkt) >= 0 && got) {
            const std::string ass = sub.num_rects && sub.rects[0]->ass ? sub.rects[0]->ass : "";
            size_t pos = 0;
            for (int i = 0; i < 8 && pos != std::string::npos; ++i)
                pos = ass.find(',', pos) == std::string::npos ? std::string::npos : ass.find(',', pos) + 1;
            cues.push_back(pos == std::string::npos ? ass : ass.substr(pos));
            avsubtitle_free(&sub);
        }
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return cues;
}

const std::string kSrt =
    "1\n00:00:01,000 --> 00:00:02,000\nПривет, мир\n\n2\n00:00:03,000 --> 00:00:04,000\n"
    "こんにちは\n\n";
const std::vector<std::string> kCues = {"Привет, мир", "こんにちは"};

// Regression: FFmpeg's own UTF-16 reader dropped the tail of a non-ASCII character starting a line,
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
    };
    for (const auto& f : files) {
        const std::string path = dir + "/" + f.name;
        std::ofstream(path, std::ios::binary) << f.bytes;
        SubtitleInput input;
        ASSERT_EQ(input.Open(path, f.detect), 0) << f.name;
        EXPECT_TRUE(input.ConvertedInMemory()) << f.name;
        if (f.detect) {
            EXPECT_EQ(input.Charset(), std::optional<std::string>("")) << f.name;
        }
        EXPECT_EQ(Cues(input), kCues) << f.name;
    }
    std::filesystem::remove_all(dir);
}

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
    EXPECT_FALSE(input.ConvertedInMemory());
    EXPECT_EQ(input.Charset(), std::optional<std::string>("WINDOWS-1251"));
    EXPECT_EQ(Cues(input), (std::vector<std::string>{"Съешь же ещё этих мягких французских булок, да выпей чаю.",
                                                     "Привет, как дела? Всё хорошо, спасибо."}));
    SubtitleInput plain;
    ASSERT_EQ(plain.Open(path, false), 0);
    EXPECT_EQ(plain.Charset(), std::nullopt);
    EXPECT_LT(plain.Open(dir + "/missing.srt", true), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
