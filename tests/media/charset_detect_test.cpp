// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/charset_detect.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include "support/test_support.h"

namespace {

using MediaPlayer::CodePageDetect;
using MediaPlayer::DetectCharset;

// Independent of the code under test: glibc's iconv straight.
bool Iconv(const std::string& in, const std::string& from, const std::string& to, std::string* out)
{
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out->assign(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out->data();
    size_t dstLeft = out->size();
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    out->resize(out->size() - dstLeft);
    return ok && srcLeft == 0;
}

std::string Encode(const std::string& utf8, const std::string& charset)
{
    std::string out;
    // EXPECT rather than ASSERT lets the helper return a value. A failed encoding marks the test
    // as failed and names the charset, and the string returned then holds only what was converted.
    EXPECT_TRUE(Iconv(utf8, "UTF-8", charset, &out)) << charset;
    return out;
}

// Cue i gets the number i + 1 and runs from i s to i.9 s. The seconds field is written as "0"
// followed by i, so it stays a valid time only while there are ten cues or fewer, and every
// fixture here has at most four.
std::string MakeSrt(const std::vector<std::string>& cues)
{
    std::ostringstream s;
    for (size_t i = 0; i < cues.size(); ++i)
        s << i + 1 << "\n00:00:0" << i << ",000 --> 00:00:0" << i << ",900\n" << cues[i] << "\n\n";
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before anything reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes. A file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the player shows: the file read by FFmpeg's demuxer and decoded with "sub_charenc" set to
// the detected name (none when the name is empty). One text per decoded cue, empty for lost cues.
std::vector<std::string> DecodeWithFfmpeg(const std::string& path, const std::string& charset)
{
    std::vector<std::string> texts;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return texts;
    // Fills in the stream parameters that are copied into the decoder context below.
    avformat_find_stream_info(fmt, nullptr);
    // si is negative when the file has no subtitle stream. codec and ctx then stay null, the
    // decode block is skipped, and the function returns an empty list.
    const int si = av_find_best_stream(fmt, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    const AVCodec* codec = si >= 0 ? avcodec_find_decoder(fmt->streams[si]->codecpar->codec_id) : nullptr;
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVDictionary* opts = nullptr;
    // An empty name adds no option, so the decoder keeps its own default handling of the bytes.
    if (!charset.empty()) av_dict_set(&opts, "sub_charenc", charset.c_str(), 0);
    // The comma operator sets pkt_timebase before avcodec_open2, so the decoder opens knowing the
    // stream's time base. Short-circuiting means nothing here touches a null ctx.
    if (ctx && avcodec_parameters_to_context(ctx, fmt->streams[si]->codecpar) >= 0 &&
        (ctx->pkt_timebase = fmt->streams[si]->time_base, avcodec_open2(ctx, codec, &opts) >= 0)) {
        AVPacket* pkt = av_packet_alloc();
        while (av_read_frame(fmt, pkt) >= 0) {
            if (pkt->stream_index == si) {
                AVSubtitle sub{};
                int got = 0;
                std::string text;
                // Every packet of the subtitle stream pushes one entry, even when decoding fails
                // or yields nothing. The count of entries therefore matches the count of cues in
                // the file, and a lost cue shows up as an empty string.
                if (avcodec_decode_subtitle2(ctx, &sub, &got, pkt) >= 0 && got) {
                    for (unsigned r = 0; r < sub.num_rects; ++r) {
                        std::string ass = sub.rects[r]->ass ? sub.rects[r]->ass : "";
                        size_t pos = 0;
                        // Each ASS event carries eight comma-separated fields before its text.
                        // Skipping eight commas leaves only the text, with any commas inside it
                        // kept: "0,0,Default,,0,0,0,,Hello, wörld" yields "Hello, wörld".
                        for (int commas = 0; commas < 8 && pos != std::string::npos; ++commas)
                            pos = ass.find(',', pos) == std::string::npos ? std::string::npos : ass.find(',', pos) + 1;
                        // pos is npos when the line has fewer than eight commas, and then the
                        // whole line is kept.
                        text += pos == std::string::npos ? ass : ass.substr(pos);
                    }
                    // The subtitle is freed only when the decoder filled it, inside the same
                    // success branch.
                    avsubtitle_free(&sub);
                }
                texts.push_back(text);
            }
            av_packet_unref(pkt);
        }
        av_packet_free(&pkt);
    }
    // avcodec_open2 leaves any options it did not use in opts, so the dictionary is freed in every
    // case.
    av_dict_free(&opts);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    return texts;
}

// One fixture: cues are written in UTF-8 here, encoded to charset on disk, with bom in front.
struct CharsetCase {
    const char* name;
    const char* charset;  // iconv name the fixture is written in
    const char* bom;      // bytes put in front, or ""
    std::vector<std::string> cues;
};

// A function-local static builds the table once, and ValuesIn and the name generator both read
// that same table.
const std::vector<CharsetCase>& Cases()
{
    static const std::vector<CharsetCase> cases = {
        {"Utf8", "UTF-8", "", {"Ünïcödé – „Anführungszeichen“ und 日本語", "Größere Straße, naïve café"}},
        {"Utf8Bom", "UTF-8", "\xEF\xBB\xBF", {"Ünïcödé – „Anführungszeichen“", "Größere Straße"}},
        // FFmpeg 5.1's UTF-16 reader loses the tail of a non-ASCII character that starts a line (its
        // peek keeps one byte), whatever charset is given: these lines start with ASCII.
        {"Utf16LeBom", "UTF-16LE", "\xFF\xFE", {"Hello, wörld", "- Привет, мир", "- こんにちは"}},
        {"Utf16BeBom", "UTF-16BE", "\xFE\xFF", {"Hello, wörld", "- Привет, мир", "- こんにちは"}},
        {"Windows1250",
         "WINDOWS-1250",
         "",
         {"Příliš žluťoučký kůň úpěl ďábelské ódy.", "Dobrý den, jak se máte? Děkuji, mám se dobře.",
          "Kde je nádraží? Musíme jít rychle, vlak odjíždí za pět minut.",
          "Škoda, že jsi nepřišel včera večer. Šťastnou cestu!"}},
        {"Windows1251",
         "WINDOWS-1251",
         "",
         {"Съешь же ещё этих мягких французских булок, да выпей чаю.", "Привет, как дела? Всё хорошо, спасибо.",
          "Где находится вокзал? Нам нужно спешить, поезд уходит через пять минут.",
          "Сегодня наш учитель не пришёл в школу."}},
        {"Windows1254",
         "WINDOWS-1254",
         "",
         {"“Merhaba” dedi… Nasılsın? İyiyim, teşekkür ederim.", "Pijamalı hasta yağız şoföre çabucak güvendi.",
          "İstasyon nerede? Acele etmeliyiz – tren beş dakika sonra kalkıyor.",
          "Öğretmenimiz bugün okula gelmedi; çocuklar çok üzüldü."}},
        {"Windows1256",
         "WINDOWS-1256",
         "",
         {"مرحبا، كيف حالك؟ أنا بخير، شكرا لك.", "أين تقع محطة القطار؟ يجب أن نسرع.",
          "القطار يغادر بعد خمس دقائق من الآن.", "لم يأت معلمنا إلى المدرسة اليوم، وكان الطلاب حزينين جدا."}},
        {"Iso8859_7",
         "ISO-8859-7",
         "",
         {"Γειά σου, τι κάνεις; Είμαι καλά, ευχαριστώ.", "Πού είναι ο σταθμός; Πρέπει να βιαστούμε.",
          "Το τρένο φεύγει σε πέντε λεπτά από την αποβάθρα.", "Ο δάσκαλός μας δεν ήρθε σήμερα στο σχολείο."}},
        {"ShiftJis",
         "SHIFT_JIS",
         "",
         {"こんにちは、お元気ですか？", "はい、元気です。ありがとうございます。",
          "駅はどこですか？急がなければなりません。", "電車は五分後に出発します。今日、先生は学校に来ませんでした。"}},
        {"Gbk",
         "GBK",
         "",
         {"你好，你最近怎么样？", "我很好，谢谢。火车站在哪里？", "我们必须快点，火车五分钟后出发。",
          "今天我们的老师没有来学校。这是一个非常重要的问题，我们需要认真考虑。"}},
        {"Big5",
         "BIG5",
         "",
         {"你好，你最近怎麼樣？", "我很好，謝謝。火車站在哪裡？", "我們必須快點，火車五分鐘後出發。",
          "今天我們的老師沒有來學校。這是一個非常重要的問題，我們需要認真考慮。"}},
    };
    return cases;
}

// Lets gtest print a parameter by its name instead of dumping the struct's bytes.
void PrintTo(const CharsetCase& c, std::ostream* os)
{
    *os << c.name;
}

class CharsetTable : public testing::TestWithParam<CharsetCase> {};

// Each fixture, written in its charset, decodes through FFmpeg with the detected name to the text
// it was written from. The BOM rows guard against converting marked text twice.
TEST_P(CharsetTable, DecodedTextEqualsTheOriginal)
{
    const CharsetCase& c = GetParam();
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string path = dir + "/" + c.name + ".srt";
    // The UTF-16 names give explicit byte order, so iconv writes no mark of its own. The only BOM
    // in the file is the one prepended here.
    WriteFile(path, c.bom + Encode(MakeSrt(c.cues), c.charset));

    CodePageDetect detect(path.c_str());
    const auto answer = detect.Detect();
    ASSERT_TRUE(answer.has_value());
    // *c.bom is non-zero only for the rows that have a mark.
    if (*c.bom) {
        EXPECT_EQ(*answer, "") << "a marked file must get no charset";
    }
    // An empty answer decodes with no sub_charenc, which leaves the marked file to FFmpeg's own
    // handling. A second conversion would garble it.
    const std::vector<std::string> shown = DecodeWithFfmpeg(path, *answer);
    EXPECT_EQ(shown, c.cues) << "detected \"" << *answer << "\"";
    // Cleanup runs only when no ASSERT above has ended the test early.
    std::filesystem::remove_all(dir);
}

// The generator turns each case's name into the test name's suffix. gtest accepts only letters,
// digits and underscores there, hence names like "Iso8859_7".
INSTANTIATE_TEST_SUITE_P(Fixtures, CharsetTable, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<CharsetCase>& i) { return std::string(i.param.name); });

TEST(CharsetDetect, Utf16WithoutMarkIsRecognised)
{
    for (const char* charset : {"UTF-16LE", "UTF-16BE"}) {
        const std::string text = "1\n00:00:01,000 --> 00:00:02,000\nПривет, plain words here\n";
        const std::string bytes = Encode(text, charset);
        // The input has no BOM, so the byte order has to come from the content itself.
        const std::string answer = DetectCharset(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        std::string decoded;
        // Decoding with the answer and comparing exactly means a name with the wrong byte order
        // fails, not just a non-UTF-16 name.
        EXPECT_TRUE(Iconv(bytes, answer, "UTF-8", &decoded)) << charset << " detected as " << answer;
        EXPECT_EQ(decoded, text) << charset;
    }
}

TEST(CharsetDetect, EmptyFileGivesEmptyAnswerAndMissingFileNone)
{
    const std::string dir = pelmora_test::MakeTempDir();
    WriteFile(dir + "/empty.srt", "");
    // An empty file gives an engaged empty string, while an unreadable or null path gives nullopt.
    // The test keeps these apart: "nothing to detect" versus "cannot read".
    EXPECT_EQ(CodePageDetect((dir + "/empty.srt").c_str()).Detect(), std::optional<std::string>(""));
    EXPECT_EQ(CodePageDetect((dir + "/missing.srt").c_str()).Detect(), std::nullopt);
    EXPECT_EQ(CodePageDetect(nullptr).Detect(), std::nullopt);
    std::filesystem::remove_all(dir);
}

TEST(CharsetDetect, NonAsciiPathOpens)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string path = dir + "/Фильм – été.srt";
    WriteFile(path, MakeSrt({"plain text"}));
    // The UTF-8 path has Cyrillic and accented letters, and the content is pure ASCII, so the
    // expected answer is "ASCII".
    EXPECT_EQ(CodePageDetect(path.c_str()).Detect(), std::optional<std::string>("ASCII"));
    std::filesystem::remove_all(dir);
}

// Lines in four charsets at once fit no single name; every cue must still show instead of being
// dropped by a failed conversion.
TEST(CharsetDetect, FileThatFailsToDecodeStillShowsEveryLine)
{
    const std::vector<std::string> utf8Cues = {"Příliš žluťoučký kůň", "Größe – „ok“", "こんにちは、元気？",
                                               "我們必須快點"};
    // Cue 1 stays in UTF-8, so its ASCII start "Gr" must survive whatever charset is chosen.
    const std::vector<std::string> cues = {Encode(utf8Cues[0], "WINDOWS-1250"), utf8Cues[1],
                                           Encode(utf8Cues[2], "SHIFT_JIS"), Encode(utf8Cues[3], "BIG5")};
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string path = dir + "/mixed.srt";
    WriteFile(path, MakeSrt(cues));
    const auto answer = CodePageDetect(path.c_str()).Detect();
    ASSERT_TRUE(answer.has_value());
    const auto shown = DecodeWithFfmpeg(path, *answer);
    // DecodeWithFfmpeg gives one entry per packet, so a dropped cue shows up as an empty entry,
    // not a shorter list.
    ASSERT_EQ(shown.size(), cues.size());
    for (const std::string& s : shown) EXPECT_FALSE(s.empty()) << "a cue was dropped with charset " << *answer;
    EXPECT_EQ(shown[1].find("Gr"), 0u);
    std::filesystem::remove_all(dir);
}

// The shared corpus of real files: the detected name decodes each file to the text of its true
// charset at least as often as uchardet's own answer, and never garbles a marked file.
TEST(CharsetDetect, RealFilesDecodeAtLeastAsOftenAsWithUchardetAlone)
{
    // The corpus location comes from the test support first and from the environment variable
    // second. The test is skipped when neither gives a directory.
    std::string corpus = pelmora_test::CorpusDir();
    if (corpus.empty() && std::getenv("PELMORA_CORPUS_DIR")) corpus = std::getenv("PELMORA_CORPUS_DIR");
    if (corpus.empty()) GTEST_SKIP() << "shared corpus absent";
    std::ifstream manifest(corpus + "/charsets/manifest.tsv");
    ASSERT_TRUE(manifest) << "manifest missing";
    std::string line;
    std::getline(manifest, line);  // header
    int ours = 0, theirs = 0, judged = 0;
    while (std::getline(manifest, line)) {
        std::vector<std::string> col;
        std::stringstream row(line);
        // Columns used: 0 file name, 1 true charset, 4 BOM, 7 uchardet's answer. "(empty)" in
        // column 7 stands for uchardet giving no answer.
        for (std::string f; std::getline(row, f, '\t');) col.push_back(f);
        ASSERT_GE(col.size(), 8u) << line;
        const std::string& file = col[0];
        const std::string& expected = col[1];
        const std::string& bom = col[4];
        std::string uchardetAnswer = col[7] == "(empty)" ? "" : col[7];
        const std::string bytes = ReadFile(corpus + "/charsets/" + file);
        const std::string answer = DetectCharset(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        // Marked files are only checked for the empty answer and never enter the counts.
        if (bom != "none") {
            EXPECT_EQ(answer, "") << file << ": a marked file must get no charset";
            continue;
        }
        // Rows marked "-" or "?" have no known charset to compare against.
        if (expected == "-" || expected == "?") continue;
        std::string truth, mine, plain;
        // The truth is the file decoded with its known charset, so that conversion must succeed.
        ASSERT_TRUE(Iconv(bytes, expected, "UTF-8", &truth)) << file;
        ++judged;
        const bool okOurs = Iconv(bytes, answer, "UTF-8", &mine) && mine == truth;
        const bool okTheirs =
            !uchardetAnswer.empty() && Iconv(bytes, uchardetAnswer, "UTF-8", &plain) && plain == truth;
        ours += okOurs;
        theirs += okTheirs;
        // Per file, ours must be right whenever uchardet's is. okOurs || !okTheirs fails only when
        // theirs decodes correctly and ours does not.
        EXPECT_TRUE(okOurs || !okTheirs) << file << ": uchardet's " << uchardetAnswer << " was right, ours " << answer
                                         << " is not";
        // Puts each file's answer into gtest's XML report, keyed by file name.
        RecordProperty(file, answer);
    }
    EXPECT_GT(judged, 0);
    // Besides the per-file check, the totals must not fall behind uchardet's.
    EXPECT_GE(ours, theirs);
    std::printf("corpus: %d of %d decoded right (uchardet alone: %d)\n", ours, judged, theirs);
}

}  // namespace
