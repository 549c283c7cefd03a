// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sub_tolerant.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using MediaPlayer::ReadSubtitleTolerantly;

// Each case holds the file's text, the extension given to the step as a hint, the demuxer the step
// must choose and the exact text it must write.
struct Case {
    const char* name;
    const char* extension;
    std::string input;
    const char* demuxer;  // null: handed to FFmpeg unchanged
    std::string output;
};

// Each row is a quirk of real files and the plain form FFmpeg then reads cue for cue.
const Case kCases[] = {
    {"vtt style region and note blocks are dropped", "vtt",
     "WEBVTT - with a title\nKind: captions\n\nSTYLE\n::cue { color: yellow }\n::cue(.b) { color: blue }\n\n"
     "REGION\nid:fred width:40%\n\nNOTE a comment\nover two lines\n\n1\n00:00:01.000 --> 00:00:02.500 line:0\n"
     "<c.b>First</c> cue\n\nNOTE inline\n\nintro\n00:03.000 --> 00:04.000\nSecond\n",
     "webvtt",
     "WEBVTT\n\n00:00:01.000 --> 00:00:02.500 line:0\n<c.b>First</c> cue\n\n00:00:03.000 --> 00:00:04.000\nSecond\n\n"},
    {"vtt timing line starts a cue even inside text", "vtt",
     "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nOne\n2\n00:00:02.000 --> 00:00:03.000\n00:00:02.000 --> "
     "00:00:03.000\nTwo\n",
     "webvtt",
     "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nOne\n\n00:00:02.000 --> 00:00:03.000\n<c></c>\n\n"
     "00:00:02.000 --> 00:00:03.000\nTwo\n\n"},
    {"vtt without signature by extension", "VTT", "00:01.000 --> 00:02.000\n<i>x</i>\n", "webvtt",
     "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n<i>x</i>\n\n"},
    {"vtt content in an srt file", "srt", "\xEF\xBB\xBFWEBVTT\r\n\r\n00:00:01.000 --> 00:00:02.000\r\nA\r\n", "webvtt",
     "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nA\n\n"},
    {"srt numbers and blank lines missing, arrows and separators loose", "srt",
     "00:00:01,000 --> 00:00:02,000\nNo number\n7\n0:00:03.5->0:00:04,25\nOne-digit hour, short fractions\n"
     "00:00:05,000-->00:00:06,000  X1:10 X2:20 Y1:30 Y2:40\nBox kept\n",
     "srt",
     "1\n00:00:01,000 --> 00:00:02,000\nNo number\n\n2\n00:00:03,500 --> 00:00:04,250\n"
     "One-digit hour, short fractions\n\n3\n00:00:05,000 --> 00:00:06,000  X1:10 X2:20 Y1:30 Y2:40\nBox kept\n\n"},
    {"srt block without timing is dropped, not glued", "srt",
     "\n392\n00:29:27,46 --> 00:29:29,83\nFirst\n\n393\nLost timing\nstill lost\n\n394\n00:30:00,000 --> "
     "00:30:01,000\n1984\n\n395\n00:30:02,000 --> 00:30:03,000\n\n\n",
     "srt",
     "1\n00:29:27,460 --> 00:29:29,830\nFirst\n\n2\n00:30:00,000 --> 00:30:01,000\n1984\n\n3\n00:30:02,000 --> "
     "00:30:03,000\n{\\r}\n\n"},
    // Regression: timings without milliseconds were refused, so the file showed no cue at all.
    {"srt timings in whole seconds", "srt", "1\n00:00:01 --> 00:00:10\nWhole\n\n2\n0:00:11-->00:00:12,5\nMixed\n",
     "srt", "1\n00:00:01,000 --> 00:00:10,000\nWhole\n\n2\n00:00:11,000 --> 00:00:12,500\nMixed\n\n"},
    {"srt content in a txt file, old mac line ends", "txt", "1\r00:00:01,000 --> 00:00:02,000\rMac\r", "srt",
     "1\n00:00:01,000 --> 00:00:02,000\nMac\n\n"},
    {"ass times without fractions and empty layer", "ass",
     "[Script Info]\r\nScriptType: v4.00+\r\n\r\n[Events]\r\nFormat: Layer, Start, End, Style, Name, MarginL, "
     "MarginR, MarginV, Effect, Text\r\nDialogue: ,0:00:01,0:00:02.50,Default,,0,0,0,,A, b\r\n"
     "Dialogue: 1,0:00:03.00,0:00:04.00,Default,,0,0,0,,Fine\r\nComment: ,0:00:01,0:00:02,Default,,0,0,0,,c\r\n",
     "ass",
     "[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, "
     "MarginV, Effect, Text\nDialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,A, b\n"
     "Dialogue: 1,0:00:03.00,0:00:04.00,Default,,0,0,0,,Fine\nComment: ,0:00:01,0:00:02,Default,,0,0,0,,c\n"},
    {"ass with nothing to mend", "ass",
     "[Script Info]\n\n[Events]\nDialogue: Marked=0,0:00:01.00,0:00:02.00,Default,,0,0,0,,ok\n", nullptr, ""},
    {"microdvd junk skipped, frame rate after junk honoured", "sub",
     "Downloaded from somewhere\n{0}{5}\n{1}{1}25.000\n{DEFAULT}{}{c:$0000FF}\n{25}{50}Hello|world\nan ad\n{75}{}Open "
     "end\n{100}{125}\n",
     "microdvd", "{1}{1}25.000\n{DEFAULT}{}{c:$0000FF}\n{25}{50}Hello|world\n{75}{}Open end\n"},
    {"mostly junk is not microdvd", "sub", "a\nb\nc\n{1}{2}x\n", nullptr, ""},
    {"vobsub picture file", "sub", std::string("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01", 10), nullptr, ""},
    {"vobsub index", "idx",
     "# VobSub index file, v7\nsize: 720x480\nid: en, index: 0\ntimestamp: 00:00:00:000, "
     "filepos: 000000000\n",
     nullptr, ""},
    {"sami", "smi", "<SAMI><BODY><SYNC Start=1000><P>Hi</P></SYNC></BODY></SAMI>\n", nullptr, ""},
    {"timing-like text without a fraction is not srt", "txt", "Meet at\n5:30 -> 6:00\n", nullptr, ""},
    {"empty", "srt", "", nullptr, ""},
};

TEST(SubtitleTolerant, QuirksBecomeThePlainFormOfTheirFormat)
{
    for (const Case& c : kCases) {
        // The result carries the chosen demuxer, the rewritten text and a cue count.
        const auto got = ReadSubtitleTolerantly(c.input, c.extension);
        // A case with no demuxer must be declined; the message shows any text the step wrote
        // anyway.
        if (!c.demuxer) {
            EXPECT_FALSE(got) << c.name << ": " << (got ? got->text : "");
            continue;
        }
        ASSERT_TRUE(got) << c.name;
        // Demuxer names are C strings, so they are compared by content.
        EXPECT_STREQ(got->demuxer, c.demuxer) << c.name;
        EXPECT_EQ(got->text, c.output) << c.name;
        // What the step writes needs nothing more: a second pass gives the same text.
        const auto again = ReadSubtitleTolerantly(got->text, c.extension);
        // ASS output is left out of this check. Plain ASS needs no mending and is declined, as the
        // "nothing to mend" case shows, so a second pass returns nothing.
        if (std::string(c.demuxer) != "ass") {
            ASSERT_TRUE(again) << c.name;
            EXPECT_EQ(again->text, got->text) << c.name;
        }
    }
}

// Regression: lines are scanned with bounded fields, never by backtracking over the whole text.
TEST(SubtitleTolerant, HugeLinesAndDigitRunsAreNoTimes)
{
    // The run is one MiB of the digit 7.
    const std::string digits(1 << 20, '7');
    // A huge run of digits in the hour field makes the line no timing. With no other cue in the
    // text, the whole text is declined.
    EXPECT_FALSE(ReadSubtitleTolerantly(digits + ":00:01,000 --> 00:00:02,000\nx\n", "srt"));
    // The same run on a text line is kept word for word inside the one cue.
    const auto text = ReadSubtitleTolerantly("00:00:01,000 --> 00:00:02,000\n" + digits + "\n", "srt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->cues, 1);
    EXPECT_NE(text->text.find(digits), std::string::npos);
}

}  // namespace
