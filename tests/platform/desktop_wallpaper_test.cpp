// SPDX-License-Identifier: GPL-3.0-or-later
// The wallpaper command against stand-in desktop tools on PATH: the arguments they receive.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/desktop_wallpaper.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

class Wallpaper : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = pelmora_test::MakeTempDir();
        m_path = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", (folder + ":" + m_path).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", m_path.c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
        fs::remove_all(folder);
    }
    // A tool that writes each call's arguments as one line to FOLDER/calls, then runs `extra`.
    void Tool(const std::string& name, const std::string& extra = "")
    {
        const std::string path = folder + "/" + name;
        // $0 prints the tool's full path, and every argument is followed by '|'. The trailing echo
        // ends the line, and each call appends, so successive calls build up one line apiece in
        // order.
        std::ofstream(path) << "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" >> '" << folder << "/calls'\necho >> '" << folder
                            << "/calls'\n"
                            << extra << "\n";
        // owner_all includes the execute bit, so the script can be run.
        fs::permissions(path, fs::perms::owner_all);
    }
    std::string Calls() const
    {
        std::ifstream in(folder + "/calls");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder;

private:
    std::string m_path;
};

TEST_F(Wallpaper, GnomeGetsTheFileUriThroughGsettings)
{
    Tool("gsettings");
    // XDG_CURRENT_DESKTOP is a colon-separated list, so GNOME is recognised even when it is not
    // the first entry.
    setenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME", 1);
    QString error;
    // The space, semicolon and $(x) must reach the tool inside a single argument. Only the space
    // is percent-encoded in the file URI, and nothing is run through a shell.
    ASSERT_TRUE(DesktopWallpaper::Set(QStringLiteral("/home/u/Pictures/my shot;$(x).png"), &error));
    const std::string tool = folder + "/gsettings|";
    // The same URI is written to both the light and the dark background keys.
    EXPECT_EQ(Calls(),
              tool + "set|org.gnome.desktop.background|picture-uri|file:///home/u/Pictures/my%20shot;$(x).png|\n" +
                  tool +
                  "set|org.gnome.desktop.background|picture-uri-dark|file:///home/u/Pictures/my%20shot;$(x).png|\n");
}

TEST_F(Wallpaper, XfceSetsEveryMonitorsLastImage)
{
    Tool("xfconf-query",
         "if [ \"$3\" = -l ]; then printf '/backdrop/screen0/monitor0/workspace0/last-image\\n"
         "/backdrop/screen0/monitor0/workspace0/image-style\\n/backdrop/screen0/monitorHDMI/workspace0/last-image\\n'; "
         "fi");
    setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    ASSERT_TRUE(DesktopWallpaper::Set(QStringLiteral("/tmp/a.png"), nullptr));
    const std::string tool = folder + "/xfconf-query|";
    EXPECT_EQ(Calls(), tool + "-c|xfce4-desktop|-l|\n" + tool +
                           "-c|xfce4-desktop|-p|/backdrop/screen0/monitor0/workspace0/last-image|-s|/tmp/a.png|\n" +
                           tool +
                           "-c|xfce4-desktop|-p|/backdrop/screen0/monitorHDMI/workspace0/last-image|-s|/tmp/a.png|\n");
}

TEST_F(Wallpaper, OtherDesktopsGetAMessageAndNothingRuns)
{
    Tool("gsettings");
    Tool("xfconf-query");
    // An empty value, LXQt and sway each fail with a message, and neither tool may be called.
    for (const char* desktop : {"", "LXQt", "sway"}) {
        setenv("XDG_CURRENT_DESKTOP", desktop, 1);
        QString error;
        EXPECT_FALSE(DesktopWallpaper::Set(QStringLiteral("/tmp/a.png"), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(Calls(), "");
}

TEST_F(Wallpaper, AFailingToolIsReported)
{
    // The tool records its call and then exits with 1, which Set must report as a failure with a
    // message.
    Tool("gsettings", "exit 1");
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    QString error;
    EXPECT_FALSE(DesktopWallpaper::Set(QStringLiteral("/tmp/a.png"), &error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
