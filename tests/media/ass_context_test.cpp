// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/ass_context.h"

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}
#include <SDL.h>

#include "media/sdl_surface.h"
#include "media/sub_input.h"
#include "media/sub_text_file.h"
#include "media/subtitle_style.h"
#include "support/test_support.h"

namespace {

using namespace MediaPlayer;

// Summary of a rendered surface, filled by Measure and compared between renders.
struct Drawn {
    int count = 0;  // pixels with alpha above half
    // Bounds start beyond any pixel, so the first counted pixel sets all four. With a count of 0
    // they stay as they are, with top above bottom.
    int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
    int white = 0, red = 0, green = 0;  // bright pixels of each colour among them
};

// Reads each pixel as four bytes in blue, green, red, alpha order.
Drawn Measure(const SDL::SDLSurface& surface)
{
    Drawn d;
    const SDL_Surface* s = surface.Get();
    // A surface with no pixels yields the empty summary.
    if (!s) return d;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const uint8_t* px = row + x * 4;
            // Pixels below half alpha are ignored, so faint antialiased edges do not count.
            if (px[3] < 128) continue;
            ++d.count;
            d.top = std::min(d.top, y), d.bottom = std::max(d.bottom, y);
            d.left = std::min(d.left, x), d.right = std::max(d.right, x);
            const int b = px[0], g = px[1], r = px[2];
            // A pixel counts as a colour only when that channel is above 200 and, for red and
            // green, the others are below 80; mixed shades count as none.
            d.white += r > 200 && g > 200 && b > 200;
            d.red += r > 200 && g < 80 && b < 80;
            d.green += g > 200 && r < 80 && b < 80;
        }
    }
    return d;
}

// Loads a subtitle file into a fresh context, as an external text file is loaded.
int Load(AssContext& ass, const std::string& path, const SubtitleStyle& style = {})
{
    SubtitleInput input;
    int ret = input.Open(path, true);
    if (ret < 0) return ret;
    // With no subtitle stream the negative error from av_find_best_stream is returned as the load
    // result.
    const int si = av_find_best_stream(input.Format(), AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
    // The charset detected by the input is passed on, so text decoding uses it.
    return si < 0 ? si : LoadTextSubtitleStream(input.Format(), si, input.Charset(), style, ass);
}

Drawn Render(AssContext& ass, int64_t ms, int w = 320, int h = 240)
{
    SDL::SDLSurface surface;
    ass.SetFrameSize(w, h, w, h);
    bool made = false;
    // A failed render, or one that made no picture, gives the empty summary, so a count of 0 means
    // nothing was drawn.
    if (!ass.RenderToSurface(surface, ms, w, h, true, &made) || !made) return {};
    return Measure(surface);
}

TEST(SubtitleStyle, OverridesInOrderAndAssColours)
{
    SubtitleStyle style;
    // A Windows colour keeps red in the lowest byte, so 0x0000FF is red.
    style.textColour = 0x0000FF;  // pure red as a Windows colour value
    EXPECT_EQ(StyleOverrides(style),
              (std::vector<std::string>{"FontName=Arial", "FontSize=20", "Outline=2", "Bold=1000", "Shadow=0",
                                        "Italic=0", "Justify=0", "PrimaryColour=&Hff0000ff",
                                        "SecondaryColour=&Hff0000ff", "OutlineColour=0"}));
    style.fontName.clear();
    style.fontSize = 0;
    // An empty font name and a zero size drop the FontName and FontSize entries, leaving Outline
    // first.
    EXPECT_EQ(StyleOverrides(style).front(), "Outline=2");
    // The top byte is inverted and the rest kept: 0xFF - 0x80 = 0x7F gives "&H7f123456".
    EXPECT_EQ(AssColour(0x80123456), "&H7f123456");
}

TEST(AssContext, SrtTextDrawsInTheBottomBandAtItsTimes)
{
    AssContext ass;
    ASSERT_EQ(Load(ass, pelmora_test::Fixture("subs.srt")), 0);
    EXPECT_EQ(ass.EventCount(), 2);
    EXPECT_TRUE(ass.Override());  // SubRip gets the user's style
    const Drawn d = Render(ass, 1000);
    ASSERT_GT(d.count, 50);
    // 240 * 2 / 3 = 160, so no drawn pixel may be above row 160.
    EXPECT_GT(d.top, 240 * 2 / 3) << "text belongs in the bottom band";
    EXPECT_GT(d.white, 20);  // white by default
    EXPECT_EQ(d.red, 0);
    // 2.7 seconds lies between the two cues of the fixture, and 6 seconds after the last.
    EXPECT_EQ(Render(ass, 2700).count, 0) << "between the cues";
    EXPECT_GT(Render(ass, 4000).count, 50);
    EXPECT_EQ(Render(ass, 6000).count, 0) << "after the last cue";
}

TEST(AssContext, StyleChangesSizeColourAndWeight)
{
    SubtitleStyle small, big, red, light;
    small.fontSize = 10;
    big.fontSize = 30;
    red.textColour = 0x0000FF;
    light.bold = 200;
    AssContext ass;
    ASSERT_EQ(Load(ass, pelmora_test::Fixture("subs.srt"), small), 0);
    const Drawn smallText = Render(ass, 1000);
    ASSERT_EQ(ass.ApplyStyle(big), 0);
    const Drawn bigText = Render(ass, 1000);
    // A threefold font size must more than double both the height and the width of the drawn text.
    EXPECT_GT(bigText.bottom - bigText.top, (smallText.bottom - smallText.top) * 2);
    EXPECT_GT(bigText.right - bigText.left, (smallText.right - smallText.left) * 2);

    ass.ApplyStyle(red);
    const Drawn redText = Render(ass, 1000);
    EXPECT_GT(redText.red, 20);
    EXPECT_EQ(redText.white, 0);

    ass.ApplyStyle(light);
    const Drawn lightText = Render(ass, 1000);
    ass.ApplyStyle(SubtitleStyle{});
    const Drawn boldText = Render(ass, 1000);
    // Default weight is 1000 (Bold=1000 in the overrides), so it covers more pixels than weight
    // 200.
    EXPECT_GT(boldText.count, lightText.count) << "weight 1000 covers more than weight 200";
}

TEST(AssContext, AssFileKeepsItsOwnStyle)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string path = dir + "/red.ass";
    // The style's colour &H000000FF is red, and alignment 8 places the text at the top centre.
    std::ofstream(path) << "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 240\n\n[V4+ Styles]\n"
                           "Format: Name, Fontname, Fontsize, PrimaryColour, OutlineColour, Bold, Outline, Alignment\n"
                           "Style: Default,Arial,30,&H000000FF,&H00000000,0,0,8\n\n[Events]\n"
                           "Format: Layer, Start, End, Style, Text\n"
                           "Dialogue: 0,0:00:00.50,0:00:05.50,Default,Red at the top\n";
    SubtitleStyle green;
    green.textColour = 0x00FF00;
    AssContext ass;
    ASSERT_EQ(Load(ass, path, green), 0);
    EXPECT_FALSE(ass.Override());
    // A file with its own styles is not overridden: ApplyStyle returns -1 and the file's red
    // stays, so no green is drawn.
    EXPECT_EQ(ass.ApplyStyle(green), -1);
    const Drawn d = Render(ass, 1000);
    ASSERT_GT(d.count, 50);
    // The whole text must sit in the upper half of the 240-row frame.
    EXPECT_LT(d.bottom, 120) << "the file's alignment 8 puts it at the top";
    EXPECT_GT(d.red, 20);
    EXPECT_EQ(d.green, 0);
    std::filesystem::remove_all(dir);
}

// Regression: a stream whose libass set-up failed, or was freed, stays open; text events and
// drawing must then do nothing instead of using a null track.
TEST(AssContext, EveryOperationIsHarmlessWithoutHandles)
{
    // InitLibass is never called before the first round, so every call runs without libass
    // handles.
    AssContext ass;
    const char line[] = "0,0,Default,,0,0,0,,Hello";
    // The second round repeats everything after InitLibass(nullptr) and FreeLibass, checking that
    // freeing returns the context to the same harmless state.
    for (int round = 0; round < 2; ++round) {
        ass.SetOverride(true);
        // 14 is the length of "[Script Info]\n": 13 characters and the newline.
        ass.ProcessCodecPrivate(reinterpret_cast<const uint8_t*>("[Script Info]\n"), 14);
        // sizeof counts the terminating NUL, which is left out.
        ass.ProcessChunk(line, sizeof line - 1, 0, 1000);
        // With override set, ApplyStyle reports success even without handles.
        EXPECT_EQ(ass.ApplyStyle(SubtitleStyle{}), 0);
        ass.SetShaper(1);
        ass.SetFrameSize(640, 480, 320, 240);
        ass.FlushEvents();
        SDL::SDLSurface surface;
        EXPECT_FALSE(ass.RenderToSurface(surface, 500, 320, 240, true));
        EXPECT_EQ(ass.EventCount(), 0);
        // Initialising with no format context succeeds; there are simply no attachments to load.
        ASSERT_EQ(ass.InitLibass(nullptr), 0);
        ass.FreeLibass();
    }
}

// The log callback may be called from other threads, so every access to the lines goes through
// this mutex.
std::mutex g_logMutex;  // guards g_log
std::vector<std::string> g_log;

void CaptureLog(void*, int level, const char* fmt, va_list args)
{
    // Only messages at debug level or more severe are kept; higher levels are more verbose.
    if (level > AV_LOG_DEBUG) return;
    char line[512];
    // Longer messages are cut to the 512-byte buffer; strnlen stops at the terminator vsnprintf
    // writes.
    vsnprintf(line, sizeof line, fmt, args);
    std::lock_guard lock(g_logMutex);
    g_log.push_back(std::string(line, strnlen(line, sizeof line)));
}

void AddAttachment(AVFormatContext* fmt, const char* mime, const char* filename, const std::string& data)
{
    AVStream* st = avformat_new_stream(fmt, nullptr);
    st->codecpar->codec_type = AVMEDIA_TYPE_ATTACHMENT;
    if (mime) av_dict_set(&st->metadata, "mimetype", mime, 0);
    if (filename) av_dict_set(&st->metadata, "filename", filename, 0);
    // Extradata carries FFmpeg's zeroed padding; extradata_size below excludes it.
    // avformat_free_context frees it with the stream.
    st->codecpar->extradata = static_cast<uint8_t*>(av_mallocz(data.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    memcpy(st->codecpar->extradata, data.data(), data.size());
    st->codecpar->extradata_size = static_cast<int>(data.size());
}

TEST(AssContext, AttachedFontsAreLoadedByMimeTypeAndNeedAName)
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const std::string font(std::istreambuf_iterator<char>(in), {});
    AVFormatContext* fmt = avformat_alloc_context();
    // The mime type is given in mixed case, and the log expected below still counts it as a font.
    AddAttachment(fmt, "Application/X-TrueType-Font", "first.ttf", font);
    // A font type with no filename is expected to be logged as ignored instead of loaded.
    AddAttachment(fmt, "application/vnd.ms-opentype", nullptr, font);
    // An image attachment must not be loaded as a font.
    AddAttachment(fmt, "image/png", "cover.png", "not a font");
    const int oldLevel = av_log_get_level();
    // The level is raised to debug so the loading messages reach the callback; both settings are
    // restored before the checks.
    av_log_set_level(AV_LOG_DEBUG);
    av_log_set_callback(CaptureLog);
    AssContext ass;
    EXPECT_EQ(ass.InitLibass(fmt), 0);
    av_log_set_callback(av_log_default_callback);
    av_log_set_level(oldLevel);
    avformat_free_context(fmt);
    // Locks against a late callback while the lines are counted.
    std::lock_guard lock(g_logMutex);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Loading attached font: first.ttf\n"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Font attachment has no filename, ignored.\n"), 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Loading attached font: cover.png\n"), 0);
}

// Hostile files: each loads and renders without crashing or hanging (a line of megabytes took libass
// ten seconds to lay out before events were cut at 64 KiB).
TEST(AssContext, HostileFilesNeitherCrashNorHang)
{
    const std::string dir = pelmora_test::MakeTempDir();
    const std::string timing = "1\n00:00:00,500 --> 00:00:02,000\n";
    std::string nested;
    // 5000 nested override blocks, each setting bold, italic, border and a rotating transform.
    for (int i = 0; i < 5000; ++i) nested += "{\\b1\\i1\\bord" + std::to_string(i % 9) + "\\t(0,1000,\\frz360)}x";
    const std::vector<std::pair<std::string, std::string>> files = {
        {"huge.srt", timing + std::string(1 << 20, 'W') + "\n\n"},
        {"nested.srt", timing + nested + "\n\n"},
        {"nested.ass",
         "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Text\n"
         "Dialogue: 0,0:00:00.50,0:00:02.00,Default," +
             nested + "\n"},
        {"invalid.srt", timing + "\xff\xfe\xc3\x28 \xed\xa0\x80 bad\n\n"},
        {"empty.srt", ""},
        {"junk.srt", std::string("\x00\x01\x02\x89PNG\r\n\x1a\n", 12) + std::string(4096, '\x9c')},
    };
    // Each file gets a fresh context, so a failure in one cannot affect the next.
    for (const auto& [name, bytes] : files) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        AssContext ass;
        // The result is ignored; loading may fail for some of these, and rendering must still
        // return.
        Load(ass, path);  // may fail for junk; must return
        Render(ass, 1000);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
