// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/command_line_parser.h"

namespace {

// Defaults describe the parse of an empty line: no media, -1 for volume and stream indexes, start
// 0. With designated initializers, each case names only the fields that differ.
struct Expect {
    std::string media{}, subtitle{};
    bool fullScreen = false, mute = false, repeat = false, shuffle = false;
    int volume = -1, vi = -1, ai = -1, si = -1;
    std::int64_t st = 0;
    bool help = false, version = false;
};

// Compares only the fields common to both parse results. Both the startup and the forwarded result
// are passed as `CommandLineValues`.
void Check(const char* name, const CommandLineValues& v, const Expect& e)
{
    EXPECT_EQ(v.media, e.media) << name;
    EXPECT_EQ(v.subtitle, e.subtitle) << name;
    EXPECT_EQ(v.fullScreen, e.fullScreen) << name;
    EXPECT_EQ(v.mute, e.mute) << name;
    EXPECT_EQ(v.repeat, e.repeat) << name;
    EXPECT_EQ(v.shuffle, e.shuffle) << name;
    EXPECT_EQ(v.volume, e.volume) << name;
    EXPECT_EQ(v.videoStream, e.vi) << name;
    EXPECT_EQ(v.audioStream, e.ai) << name;
    EXPECT_EQ(v.subtitleStream, e.si) << name;
    EXPECT_EQ(v.startTime, e.st) << name;
}

TEST(CommandLineParser, StartupTable)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Expect expect;
    };
    // Rules this table fixes: exact switch forms are switches, while other slash forms are paths.
    // A prefix form such as "/f:" takes the rest as its value. Switches accept '-' or '/' and any
    // case. Volume is converted C-style: " +42abc" gives 42, "x" gives 0, and overflow saturates
    // at INT_MAX. 129 is kept for a later range check.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"plain file", {"/home/u/a.mkv"}, {.media = "/home/u/a.mkv"}},
        {"first plain wins", {"a.mkv", "b.mkv"}, {.media = "a.mkv"}},
        {"f: switch wins over plain", {"a.mkv", "/f:http://h/x"}, {.media = "http://h/x"}},
        {"n: with dash and capitals", {"-N:b.mkv"}, {.media = "b.mkv"}},
        {"flags both characters",
         {"/f", "-M", "/r", "-s"},
         {.fullScreen = true, .mute = true, .repeat = true, .shuffle = true}},
        {"absolute path that looks like no switch",
         {"/srv/films/m.mp4", "/m"},
         {.media = "/srv/films/m.mp4", .mute = true}},
        {"path starting with a switch letter", {"/sub/x.mkv"}, {.media = "/sub/x.mkv"}},
        {"path matching a prefix form is a switch", {"/f:/data/x.mkv"}, {.media = "/data/x.mkv"}},
        {"volume in range", {"/vol:0"}, {.volume = 0}},
        {"volume 128", {"/vol:128"}, {.volume = 128}},
        {"volume 129 kept for the range check", {"/vol:129"}, {.volume = 129}},
        {"volume C conversion", {"/vol: +42abc"}, {.volume = 42}},
        {"volume without digits", {"/vol:x"}, {.volume = 0}},
        {"volume overflow saturates", {"/vol:99999999999999"}, {.volume = 2147483647}},
        {"streams and start", {"/vi:1", "/ai:2", "/si:-3", "/st:90"}, {.vi = 1, .ai = 2, .si = -3, .st = 90}},
        {"64-bit start", {"/st:9000000000"}, {.st = 9000000000LL}},
        {"subtitle with media", {"film.mkv", "/sub:/s/film.srt"}, {.media = "film.mkv", .subtitle = "/s/film.srt"}},
        {"unknown dash switches ignored", {"-foo", "-xyz:1", "--bar"}, {}},
        {"unknown slash form is a path", {"/xyz"}, {.media = "/xyz"}},
        {"help", {"--help"}, {.help = true}},
        {"version, the media still read", {"--version", "a.mkv"}, {.media = "a.mkv", .version = true}},
    };
    for (const Case& c : cases) {
        const CCustomCommandLineInfo info = ParseStartupCommandLine(c.args);
        Check(c.name, info, c.expect);
        // Help and version exist only on the startup result, so they are checked outside `Check`.
        EXPECT_EQ(info.showHelp, c.expect.help) << c.name;
        EXPECT_EQ(info.showVersion, c.expect.version) << c.name;
    }
}

// Forwarded argv includes the program name at index 0, which is skipped. `firstArgument` keeps
// argv[1] verbatim, and `mediaFromSwitch` is true only when media came from "/f:".
TEST(CommandLineParser, ForwardedTable)
{
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        Expect expect;
        bool fromSwitch;
        std::string first;
    };
    // A plain first argument is not taken as media. It only appears in `firstArgument`, and the
    // actions test shows it opened only when `FileExists` agrees.
    const Case cases[] = {
        {"program only", {"pelmora"}, {}, false, ""},
        {"plain first argument is a candidate", {"pelmora", "/m/a.mkv", "/vol:5"}, {.volume = 5}, false, "/m/a.mkv"},
        {"f: switch",
         {"pelmora", "/f:http://h/x", "/sub:/s.srt"},
         {.media = "http://h/x", .subtitle = "/s.srt"},
         true,
         "/f:http://h/x"},
        {"dash not recognised", {"pelmora", "-m", "-vol:3"}, {}, false, "-m"},
        {"capitals not recognised", {"pelmora", "/M", "/VOL:3", "/F"}, {}, false, "/M"},
        {"exact flags",
         {"pelmora", "/f", "/m", "/r", "/s"},
         {.fullScreen = true, .mute = true, .repeat = true, .shuffle = true},
         false,
         "/f"},
        {"streams", {"pelmora", "/vi:4", "/st:12"}, {.vi = 4, .st = 12}, false, "/vi:4"},
    };
    for (const Case& c : cases) {
        const ForwardedCommandLine line = ParseForwardedCommandLine(c.argv);
        Check(c.name, line, c.expect);
        EXPECT_EQ(line.mediaFromSwitch, c.fromSwitch) << c.name;
        EXPECT_EQ(line.firstArgument, c.first) << c.name;
    }
}

TEST(CommandLineParser, PathsBecomeAbsoluteBeforeTheDirectoryChanges)
{
    // The inputs mix every form: relative paths, relative values inside prefix switches, absolute
    // paths, URLs, capture names and bare switches.
    const std::vector<std::string> in{"a.mkv",   "/abs/b.mkv", "-sub:s.srt", "/f:c d.mkv", "/N:http://h/x", "video=Cam",
                                      "desktop", "/vol:3",     "-m",         "rtsp://h/y", "../up.mp4",     "/f"};
    const std::vector<std::string> out{"/cwd/a.mkv",      "/abs/b.mkv",     "-sub:/cwd/s.srt",
                                       "/f:/cwd/c d.mkv", "/N:http://h/x",  "video=Cam",
                                       "desktop",         "/vol:3",         "-m",
                                       "rtsp://h/y",      "/cwd/../up.mp4", "/f"};
    EXPECT_EQ(AbsoluteCommandLine(in, "/cwd"), out);
    // A root directory gives "/x", not "//x".
    EXPECT_EQ(AbsoluteCommandLine({"x"}, "/"), std::vector<std::string>{"/x"});
}

TEST(CommandLineParser, UrlSchemeAndCaptureTests)
{
    EXPECT_TRUE(HasUrlScheme("http://x"));
    // A scheme needs no "//" after the colon.
    EXPECT_TRUE(HasUrlScheme("rtmp:x"));
    // A single letter before the colon is rejected, and so is a leading slash.
    EXPECT_FALSE(HasUrlScheme("C:/x"));
    EXPECT_FALSE(HasUrlScheme("/a:b"));
    EXPECT_FALSE(HasUrlScheme("file"));
    // Capture names match without regard to case, but only exactly: "desktop2" fails.
    EXPECT_TRUE(IsCaptureInputName("VIDEO=Cam"));
    EXPECT_TRUE(IsCaptureInputName("Desktop"));
    EXPECT_FALSE(IsCaptureInputName("desktop2"));
}

}  // namespace
