// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "app/command_line_actions.h"

namespace {

// Records the actions in order.
class FakeFrame : public ICommandLineTarget {
public:
    // Each fake action appends one entry here in call order. The tests compare whole logs, so both
    // the order of calls and any call that should not happen are checked.
    std::vector<std::string> log;
    // The code under test reads these before acting: an already muted or shuffled frame gets no
    // toggle. Setting `opening` makes `IsOpeningMedia` report a load in progress.
    bool muted = false, shuffle = false, opening = false;
    // Cycles through 0, 1 and 2 through `ToggleRepeat`.
    int repeat = 0;
    // Paths that `FileExists` reports as present, matched by exact string comparison.
    std::vector<std::string> existing;

    bool IsMuted() const override { return muted; }
    void ToggleMute() override { muted = !muted, log.push_back("mute"); }
    int RepeatMode() const override { return repeat; }
    // Wraps with modulo 3, so from 2 the next value is (2 + 1) % 3 = 0.
    void ToggleRepeat() override { repeat = (repeat + 1) % 3, log.push_back("repeat"); }
    bool IsShuffle() const override { return shuffle; }
    void ToggleShuffle() override { shuffle = !shuffle, log.push_back("shuffle"); }
    void SetVolume(int v) override { log.push_back("volume " + std::to_string(v)); }
    bool IsOpeningMedia() const override { return opening; }
    // Both this and `OpenByExtension` log and then return false. The expected logs then show the
    // open step following them.
    bool ExpandVideoSitePlaylist(const QString& u) override { return log.push_back("site " + u.toStdString()), false; }
    bool OpenByExtension(const QString& p) override { return log.push_back("ext " + p.toStdString()), false; }
    // Writes the media, the three stream indexes joined by commas, and the start time. For
    // example: "open /m/film.mkv -1,-1,-1 90000000".
    void OpenMedia(const QString& m, int v, int a, int s, std::int64_t st) override
    {
        log.push_back("open " + m.toStdString() + " " + std::to_string(v) + "," + std::to_string(a) + "," +
                      std::to_string(s) + " " + std::to_string(st));
    }
    void AddSubtitleFile(const QString& p) override { log.push_back("sub " + p.toStdString()); }
    void ToggleFullScreen() override { log.push_back("fullscreen"); }
    bool FileExists(const QString& p) const override
    {
        return std::find(existing.begin(), existing.end(), p.toStdString()) != existing.end();
    }
    // Joins with '|' so a space inside a path such as "/m/b b.mkv" stays visible in the log.
    void OpenSeveral(const QStringList& p) override { log.push_back("several " + p.join('|').toStdString()); }
};

using Log = std::vector<std::string>;

// The actions run in one fixed order whatever the argument order: mute, repeat, shuffle, volume,
// the media steps, subtitle, then full screen last.
TEST(CommandLineActions, StartupOrderAndConditions)
{
    FakeFrame frame;
    CarryOutStartupCommandLine(
        ParseStartupCommandLine({"/f", "/sub:/s.srt", "/vol:0", "/s", "/r", "/m", "/st:90", "/m/film.mkv"}), frame);
    // The parsed "/st:90" reaches `OpenMedia` as 90 × 1,000,000 = 90000000.
    EXPECT_EQ(frame.log, (Log{"mute", "repeat", "shuffle", "volume 0", "ext /m/film.mkv",
                              "open /m/film.mkv -1,-1,-1 90000000", "sub /s.srt", "fullscreen"}));

    // Every state is preset, so each switch finds its target already set and nothing is toggled.
    FakeFrame muted;
    muted.muted = true;
    muted.repeat = 2;
    muted.shuffle = true;
    CarryOutStartupCommandLine(ParseStartupCommandLine({"/m", "/r", "/s", "/vol:129"}), muted);
    EXPECT_EQ(muted.log, Log{}) << "mute never unmutes, repeat stays, 129 ignored";

    FakeFrame url;
    // "/vol:-1" leaves the volume alone. The huge start time overflows when scaled.
    CarryOutStartupCommandLine(ParseStartupCommandLine({"http://h/v", "/vol:-1", "/st:99999999999999999"}), url);
    // 9223372036854000000 is INT64_MAX / 1,000,000, truncated to 9223372036854, times 1,000,000.
    // The scaled start time is capped rather than wrapping.
    EXPECT_EQ(url.log, (Log{"site http://h/v", "open http://h/v -1,-1,-1 9223372036854000000"}));
}

// A file manager's selection of several files: all of them, whatever the switches around them.
TEST(CommandLineActions, SeveralFilesGoTogether)
{
    FakeFrame forwarded;
    // "p" stands in argv[0]. Volume is applied first, the unknown "-x" is skipped, and both plain
    // paths go to one `OpenSeveral` call.
    CarryOutForwardedCommandLine({"p", "/m/a.mkv", "/vol:7", "/m/b b.mkv", "-x"}, forwarded);
    EXPECT_EQ(forwarded.log, (Log{"volume 7", "several /m/a.mkv|/m/b b.mkv"}));

    FakeFrame startup;
    // At startup the two files are also opened together, and full screen still follows the media
    // step.
    CarryOutStartupCommandLine(ParseStartupCommandLine({"/m/a.mkv", "-x", "/m/b.mkv", "/f"}), startup);
    EXPECT_EQ(startup.log, (Log{"several /m/a.mkv|/m/b.mkv", "fullscreen"}));

    FakeFrame named;
    named.existing = {"/m/a.mkv", "/m/b.mkv"};
    // The plain paths exist, yet only the "/f:" media is opened. No extension step appears before
    // it.
    CarryOutForwardedCommandLine({"p", "/m/a.mkv", "/m/b.mkv", "/f:/m/c.mkv"}, named);
    EXPECT_EQ(named.log, (Log{"open /m/c.mkv -1,-1,-1 0"})) << "a named media wins over the plain arguments";

    FakeFrame withSubtitle;
    // With a subtitle switch, only the subtitle is added and the plain files are not opened.
    CarryOutForwardedCommandLine({"p", "/m/a.mkv", "/m/b.mkv", "/sub:/s.srt"}, withSubtitle);
    EXPECT_EQ(withSubtitle.log, (Log{"sub /s.srt"}));
}

TEST(CommandLineActions, ForwardedMediaRules)
{
    FakeFrame urlPlain;
    // Returns 0 when the line leads to no action. A plain URL argument fails `FileExists`, so
    // nothing opens.
    EXPECT_EQ(CarryOutForwardedCommandLine({"p", "http://h/v"}, urlPlain), 0);
    EXPECT_EQ(urlPlain.log, Log{}) << "a plain URL is no existing file";

    FakeFrame file;
    file.existing = {"/m/a.mkv"};
    CarryOutForwardedCommandLine({"p", "/m/a.mkv", "/vol:7", "/f"}, file);
    // An existing plain file goes through the extension step and then `OpenMedia`. Volume comes
    // before and full screen after.
    EXPECT_EQ(file.log, (Log{"volume 7", "ext /m/a.mkv", "open /m/a.mkv -1,-1,-1 0", "fullscreen"}));

    FakeFrame capture;
    CarryOutForwardedCommandLine({"p", "Video=Cam"}, capture);
    // A capture input name is opened even though it is not in `existing`.
    EXPECT_EQ(capture.log, (Log{"ext Video=Cam", "open Video=Cam -1,-1,-1 0"}));

    FakeFrame subOnly;
    subOnly.existing = {"/m/a.mkv"};
    CarryOutForwardedCommandLine({"p", "/m/a.mkv", "/sub:/s.srt"}, subOnly);
    EXPECT_EQ(subOnly.log, (Log{"sub /s.srt"})) << "subtitle added at once, media step skipped";

    FakeFrame withSwitch;
    CarryOutForwardedCommandLine({"p", "/sub:/s.srt", "/f:http://h/v", "/ai:2", "/st:5"}, withSwitch);
    // "/ai:2" fills the middle stream slot, and "/st:5" becomes 5 × 1,000,000. The subtitle is
    // added after the media, not in argument order.
    EXPECT_EQ(withSwitch.log, (Log{"site http://h/v", "open http://h/v -1,2,-1 5000000", "sub /s.srt"}));

    FakeFrame dash;
    CarryOutForwardedCommandLine({"p", "-m", "/M", "-vol:3"}, dash);
    // Forwarded lines recognise only lowercase slash switches, so each of these is ignored.
    EXPECT_EQ(dash.log, Log{});

    FakeFrame busy;
    busy.opening = true;
    // While media is opening, the call returns -1 and does nothing.
    EXPECT_EQ(CarryOutForwardedCommandLine({"p", "/m"}, busy), -1);
    EXPECT_EQ(busy.log, Log{});
}

}  // namespace
