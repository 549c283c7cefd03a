// SPDX-License-Identifier: GPL-3.0-or-later
#include <signal.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include "app/settings/app_settings.h"
#include "app/frame/main_frame.h"
#include "app/pelmora_app.h"
#include "app/desktop/signal_quit.h"
#include "platform/isolated_home.h"
#include "platform/profile_store.h"
#include "playlist/play_list.h"
#include "support/test_support.h"

namespace {

// Kept at namespace scope because QApplication holds on to argc and argv while it exists.
int g_argc = 1;
char g_name[] = "pelmora_app_test";
char* g_argv[] = {g_name, nullptr};

// Keeps start-up messages instead of showing boxes.
class TestApp : public CPelmoraApp {
public:
    QStringList messages;

protected:
    // Collects the message text instead of showing a box, so tests can check what would have been
    // shown.
    void ShowMessage(const QString& text) override { messages << text; }
};

TEST(PelmoraApp, StartsWithTheCommandLineAndSavesAtExit)
{
    // Set up before anything reads the profile or the data folder.
    pelmora_test::IsolatedHome home;
    QApplication qt(g_argc, g_argv);
    {
        CProfileStore profile;
        // Saved before start-up so the test can check that the command line does not override this
        // setting.
        profile.WriteProfileInt("v2", "Repeat", 2);
        ASSERT_TRUE(profile.Save());
    }
    TestApp app;
    // The flags set the volume to 64 and mute, and "/r" asks for repeat; the address only has to
    // reach OpenMedia and the recent list.
    ASSERT_TRUE(app.InitInstance({"pelmora", "/vol:64", "/r", "/m", "http://127.0.0.1:9/clip.mp4"}));
    ASSERT_NE(app.MainFrame(), nullptr);
    EXPECT_EQ(app.MainFrame()->windowTitle(), "Pelmora");
    EXPECT_TRUE(app.MainFrame()->isVisible());
    EXPECT_EQ(app.RecentFileList()[0], "http://127.0.0.1:9/clip.mp4") << "the command line reached OpenMedia";
    EXPECT_TRUE(app.messages.isEmpty());
    // Start-up creates the database file in the isolated data folder.
    EXPECT_TRUE(std::filesystem::exists(home.Data() + "/Pelmora/Pelmora.sqlite"));
    // A setting changed while running must be written by ExitInstance.
    app.Settings()->SeekIncrVal = 33;
    app.ExitInstance();

    // A fresh store reads back what ExitInstance saved.
    CProfileStore profile;
    EXPECT_EQ(profile.GetProfileInt("v2", "nVolume", 0), 64);
    EXPECT_EQ(profile.GetProfileInt("v2", "Repeat", 0), 2) << "repeat already on stays";
    EXPECT_EQ(profile.GetProfileInt("v2", "VolumeMute", 0), 1);
    EXPECT_EQ(profile.GetProfileInt("v2", "SeekIncrVal", 0), 33);
    EXPECT_EQ(profile.GetProfileString("v2", "AppPath"), QCoreApplication::applicationDirPath());
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), "http://127.0.0.1:9/clip.mp4");
}

// Guards against the playlist's metadata scan opening the start's media a second time beside its first picture.
TEST(PelmoraApp, PlaylistScanOfAStartWaitsForItsFirstPicture)
{
    pelmora_test::IsolatedHome home;
    QApplication qt(g_argc, g_argv);
    TestApp app;
    ASSERT_TRUE(app.InitInstance({"pelmora", QString::fromStdString(pelmora_test::Fixture("small.mp4"))}));
    CPlayList& list = app.MainFrame()->PlayList();
    ASSERT_EQ(list.DisplayedCount(), 1);
    // Right after start-up the metadata scan is held and not yet running.
    EXPECT_TRUE(list.IsScanHeld());
    EXPECT_FALSE(list.IsScanRunning());
    // The first picture (or, without one, a few seconds) lets the scan read the entry.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.ItemAt(0).Duration() > 0; }, 20000));
    EXPECT_FALSE(list.IsScanHeld());
    app.ExitInstance();
}

TEST(PelmoraApp, CorruptDatabaseShowsItsMessageAndStops)
{
    pelmora_test::IsolatedHome home;
    QApplication qt(g_argc, g_argv);
    std::filesystem::create_directories(home.Data() + "/Pelmora");
    // 2048 'Z' bytes at the database path are not a database, so start-up fails with exactly one
    // message and no main window.
    std::ofstream(home.Data() + "/Pelmora/Pelmora.sqlite") << std::string(2048, 'Z');
    TestApp app;
    EXPECT_FALSE(app.InitInstance({"pelmora"}));
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_EQ(app.messages, QStringList{"[26]: file is not a database"});
    app.ExitInstance();
}

TEST(PelmoraApp, DataFolderThatCannotBeCreatedShowsItsMessage)
{
    pelmora_test::IsolatedHome home;
    QApplication qt(g_argc, g_argv);
    // A file where the data folder's parent should be.
    const std::string blocked = home.Root() + "/blocked";
    std::ofstream(blocked) << "x";
    // The data folder is redirected under a plain file, so the Pelmora folder cannot be created
    // there and the message names that path.
    setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    TestApp app;
    EXPECT_FALSE(app.InitInstance({"pelmora"}));
    ASSERT_EQ(app.messages.size(), 1);
    EXPECT_EQ(app.messages[0].toStdString(), "Cannot create the specified directory: " + blocked + "/Pelmora");
    app.ExitInstance();
}

TEST(SignalQuit, SignalRunsTheHandlerFromTheEventLoop)
{
    QApplication qt(g_argc, g_argv);
    int received = 0;
    CSignalQuit quit([&](int signal) { received = signal; });
    // raise() runs the handler at once, but the callback must only run later from the event loop.
    raise(SIGTERM);
    EXPECT_EQ(received, 0) << "nothing happens inside the signal handler";
    // Processes events in rounds of up to 10 ms, at most 100 times, stopping as soon as the
    // callback has run.
    for (int i = 0; i < 100 && !received; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(received, SIGTERM);
    // The received signal stays readable after the callback has run.
    EXPECT_EQ(CSignalQuit::ReceivedSignal(), SIGTERM);
}

}  // namespace
