// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "app/commands/command_handlers.h"
#include "app/commands/command_ids.h"
#include "app/commands/command_update.h"
#include "app/commands/main_menu.h"
#include "app/commands/menu_languages.h"
#include "platform/language.h"
#include "tests/app/command_fakes.h"
#include "support/test_support.h"

namespace {

using namespace CommandId;

// QApplication keeps a reference to argc and the argv pointer for its whole life, so both live at
// namespace scope rather than on the fixture's stack.
int g_argc = 1;
char g_name[] = "menu_main_test";
char* g_argv[] = {g_name, nullptr};

class MainMenu : public ::testing::Test {
protected:
    MainMenu()
    {
        // By the expectations below, tracks added with a first argument of 1 appear under audio
        // and those with 3 under subtitles, while the one with 0 appears in neither; the trailing
        // true is what puts the check mark on "Track 2 [English]".
        engine.AddTrack(0, 0, "Track 1", true);
        engine.AddTrack(1, 1, "Track 2 [English]", true);
        engine.AddTrack(1, 2, "Track 3 [German]");
        engine.AddTrack(3, 3, "Track 4 [English]");
        // Chapter bounds are in microseconds: 4'000'000 shows as "00:00:04" and is the seek
        // target. Position 2.5 s falls inside the 2 s to 4 s chapter, so "Middle part" is the
        // checked item.
        engine.chapters = {{0, 2'000'000, ""}, {2'000'000, 4'000'000, "Middle part"}, {4'000'000, 6'000'000, ""}};
        engine.position = 2.5;
        target.engine = &engine;
        target.recent = QStringList{"/media/a.mkv", "/media/b.mkv"};
        target.devices = QStringList{"Speakers", "Headphones"};
        // Index 1 selects the second device, so "Headphones" carries the check mark.
        target.settings.AudioDeviceIndex = 1;
        // StrongFocus lets the view take keyboard focus, which the shortcut tests need.
        view = new QWidget(&window);
        view->setFocusPolicy(Qt::StrongFocus);
        window.setCentralWidget(view);
        // The menu reads target, handlers and update when built, so it is created only after the
        // fake data is in place.
        menu = std::make_unique<CMainMenu>(window, target, handlers, update);
        menu->BuildMenuBar(*window.menuBar());
    }

    // A "*" is appended to each checked action so that one list comparison checks both the order
    // and the check state.
    QStringList Texts(CMainMenu::Dynamic kind) const
    {
        QStringList texts;
        for (QAction* action : menu->DynamicItems(kind)) texts << action->text() + (action->isChecked() ? "*" : "");
        return texts;
    }

    // Key clicks only reach shortcuts in an active window. RefreshAll runs after focusing so that
    // enabled states match the fake target.
    void ShowWithFocusOnView()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        view->setFocus();
        menu->RefreshAll();
    }

    // Members are built in declaration order and destroyed in reverse, so the application outlives
    // the window and the menu.
    QApplication app{g_argc, g_argv};  // before any widget
    FakeCommandEngine engine;
    FakeCommandTarget target;
    CCommandHandlers handlers{target};
    // update needs handlers, which needs target, so the declaration order is also the order in
    // which they depend on each other.
    CCommandUpdate update{target, handlers};
    QMainWindow window;
    QWidget* view = nullptr;
    std::unique_ptr<CMainMenu> menu;
};

TEST_F(MainMenu, DynamicItemsCarryTheirNumbers)
{
    menu->RebuildDynamic();
    EXPECT_EQ(Texts(CMainMenu::Dynamic::AudioTracks), (QStringList{"Track 2 [English]*", "Track 3 [German]"}));
    // Each track item carries its command id as data: kTrackBase plus the track's own id, 2 here.
    EXPECT_EQ(menu->DynamicItems(CMainMenu::Dynamic::AudioTracks)[1]->data().toInt(), kTrackBase + 2);
    EXPECT_EQ(Texts(CMainMenu::Dynamic::SubtitleTracks), QStringList{"Track 4 [English]"});
    // Unnamed chapters read "start - end"; a named one reads "name (start)".
    EXPECT_EQ(Texts(CMainMenu::Dynamic::Chapters),
              (QStringList{"00:00:00 - 00:00:02", "Middle part (00:00:02)*", "00:00:04 - 00:00:06"}));
    EXPECT_EQ(Texts(CMainMenu::Dynamic::AudioDevices), (QStringList{"Speakers", "Headphones*"}));
    // Recent entries get an "&n" accelerator and show only the file name, not the folder.
    EXPECT_EQ(Texts(CMainMenu::Dynamic::RecentFiles), (QStringList{"&1 a.mkv", "&2 b.mkv"}));

    // Choosing a dynamic item runs its command.
    menu->DynamicItems(CMainMenu::Dynamic::AudioTracks)[1]->trigger();
    // The audio slot (index 1) of the fake engine now holds track 2.
    EXPECT_EQ(engine.current[1], 2);
    menu->DynamicItems(CMainMenu::Dynamic::Chapters)[2]->trigger();
    EXPECT_EQ(engine.seekTo, 4'000'000);

    // Nothing open: no track items, the chapter popup is disabled.
    target.engine = nullptr;
    menu->RebuildDynamic();
    EXPECT_TRUE(menu->DynamicItems(CMainMenu::Dynamic::AudioTracks).empty());
    menu->RefreshAll();
    EXPECT_FALSE(menu->Action(kDisableAudio)->isEnabled());
    EXPECT_FALSE(menu->Action(kStop)->isEnabled());
    EXPECT_FALSE(menu->Action(kSpeedFirst)->isEnabled());
}

TEST_F(MainMenu, RadioItemsFollowTheSettings)
{
    // The last aspect entry maps to AspectRatio 7, and triggering it also moves the radio check
    // away from the other entries.
    menu->Action(kAspectLast)->trigger();
    EXPECT_EQ(target.settings.AspectRatio, 7);
    EXPECT_TRUE(menu->Action(kAspectLast)->isChecked());
    EXPECT_FALSE(menu->Action(kAspectFirst + 1)->isChecked());
    // A setting changed directly shows in the menu only after RefreshAll. The zoom check is never
    // touched here, so it comes from the initial settings.
    target.settings.Flip = 3;
    menu->RefreshAll();
    EXPECT_TRUE(menu->Action(kFlipFirst + 3)->isChecked());
    EXPECT_TRUE(menu->Action(kZoomFirst + 2)->isChecked());
}

TEST_F(MainMenu, ContextMenuSharesTheActions)
{
    QMenu& context = menu->ContextMenu();
    // contains compares pointers, so the context menu holds the very same QAction objects, and any
    // check or enable change shows in both menus.
    EXPECT_TRUE(context.actions().contains(menu->Action(kPlayPause)));
    EXPECT_TRUE(context.actions().contains(menu->Action(kMediaLocation)));
    EXPECT_TRUE(window.menuBar()->actions().size() >= 8);
}

TEST_F(MainMenu, ShortcutsWorkWithTheFocusOnTheView)
{
    ShowWithFocusOnView();
    // With a 10 second increment, Right must seek exactly +10.
    target.settings.SeekIncrVal = 10;
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(engine.IsPausedByUser());
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(engine.seekRelative, 10);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(target.settings.nVolume, 140);
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_FLOAT_EQ(handlers.Speed(), 1.05f);
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(target.settings.FontStyle_SubPos, 1);
}

TEST_F(MainMenu, ShortcutsWorkInFullScreenWithoutTheMenuBar)
{
    ShowWithFocusOnView();
    // Hiding the menu bar checks that the shortcuts fire without it being shown.
    window.menuBar()->hide();
    window.showFullScreen();
    // The fake target does not follow the window, so its full-screen flag is set by hand.
    target.fullScreen = true;
    view->setFocus();
    menu->RefreshAll();
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_DOUBLE_EQ(engine.seekRelative, -target.settings.SeekIncrVal);
    QTest::keyClick(view, Qt::Key_M);
    EXPECT_TRUE(engine.mute);
    // In full screen, Escape reaches the frame as the full-screen toggle command.
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_FALSE(target.frameCommands.empty());
    EXPECT_EQ(target.frameCommands.back(), kFullScreen);
}

TEST(MenuLanguages, BuiltInPlusEveryTranslationFile)
{
    const QString folder = QDir::tempPath() + QStringLiteral("/menu_languages_test");
    // Clearing the folder first keeps files left over from an earlier run out of the result.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // The files stay empty, so the scan goes by name only. "xx" is dropped as unknown and "other"
    // for its prefix. Passing the folder twice still yields each language once, with the built-in
    // 0x0409 first.
    for (const char* name : {"pelmora.de.qm", "pelmora.fr.qm", "pelmora.xx.qm", "other.it.qm"}) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const std::vector<int> expected{0x0409, 0x0407, 0x040c};
    EXPECT_EQ(InterfaceLanguagesIn({folder, folder}), expected);
    QDir(folder).removeRecursively();
}

TEST_F(MainMenu, GermanTranslationReachesTheMenuAndTheChoiceIsStored)
{
    const QString folder = QString::fromStdString(pelmora_test::BinaryPath("lang"));
    // Without built translations, the test is skipped rather than failed.
    if (!QFileInfo::exists(folder + "/pelmora.de.qm")) GTEST_SKIP() << "translations not built";
    target.languages = InterfaceLanguagesIn({folder});
    ASSERT_EQ(target.languages.size(), 2u);
    menu->RebuildDynamic();
    EXPECT_EQ(Texts(CMainMenu::Dynamic::Languages), (QStringList{"American English*", "Deutsch"}));

    // The German translator is installed before the second menu is built, so that menu has German
    // texts while the Space shortcut stays the same.
    CLanguageLoader loader({folder});
    ASSERT_TRUE(loader.TryLanguage(0x0407));
    QMainWindow german;
    CMainMenu translated(german, target, handlers, update);
    translated.BuildMenuBar(*german.menuBar());
    EXPECT_EQ(translated.Action(kPlayPause)->text(), "&Wiedergabe/Pause");
    EXPECT_EQ(translated.Action(kPlayPause)->shortcut(), QKeySequence(Qt::Key_Space));
    EXPECT_EQ(german.menuBar()->actions()[0]->text(), "&Medien");

    // Choosing "Deutsch" stores its code and shows the restart notice already translated.
    translated.DynamicItems(CMainMenu::Dynamic::Languages)[1]->trigger();
    EXPECT_EQ(target.storedLanguage, 0x0407);
    EXPECT_EQ(target.osd.back(), "Bitte starten Sie Pelmora neu.");
    // Returns the interface to the built-in language before the test ends.
    loader.TryLanguage(Language::kBuiltIn);
}

}  // namespace
