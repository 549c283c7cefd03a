// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QMainWindow>

#include "app/commands/command_handlers.h"
#include "app/commands/command_ids.h"
#include "app/commands/command_table.h"
#include "app/commands/command_update.h"
#include "app/commands/main_menu.h"
#include "tests/app/command_fakes.h"

namespace {

// `QApplication` keeps a reference to argc and uses argv for its whole lifetime, so both live in
// static storage.
int g_argc = 1;
char g_name[] = "command_table_test";
char* g_argv[] = {g_name, nullptr};

struct Expected {
    int id;
    const char* text;
    // Uses `QKeySequence` portable text, for example "PgUp" or "Num++".
    const char* key;  // portable text of the default shortcut, "" for none
};

// The menu and accelerator tables as the window must offer them.
const Expected kExpected[] = {
    {57601, "&Open file...\tCtrl+O", "Ctrl+O"},
    {32890, "Open &multiple files...\tCtrl+Shift+O", "Ctrl+Shift+O"},
    {32892, "Open &folder...\tCtrl+Shift+F", "Ctrl+Shift+F"},
    {32882, "Open &network stream...\tCtrl+N", "Ctrl+N"},
    {32886, "Open network stream from &clipboard...\tCtrl+V", "Ctrl+V"},
    {32904, "Open capture &device...\tCtrl+C", "Ctrl+C"},
    {32893, "&Save playlist to file...\tCtrl+S", "Ctrl+S"},
    {32973, "Save recent file list to file...", ""},
    {32850, "Clear recent files list", ""},
    {32917, "Exit at the end of playlist", ""},
    {57665, "E&xit\tCtrl+Q", "Ctrl+Q"},
    {33157, "Open &playlist...", ""},
    {32860, "&Play/Pause\tSpace", "Space"},
    {32865, "&Stop\tS", "S"},
    {32870, "&Next\tN", "N"},
    {32869, "P&revious\tP", "P"},
    {32891, "Record\tCtrl+R", "Ctrl+R"},
    {32967, "0.25X (Slower)", ""},
    {32968, "0.50X (Slow)", ""},
    {32969, "1.0X (Normal)", ""},
    {32970, "2.0X (Fast)", ""},
    {32971, "4.0X (Faster)", ""},
    {32872, "Next chapter\tPage up", "PgUp"},
    {32871, "Previous chapter\tPage down", "PgDown"},
    {32856, "Jump forward\tRight", "Right"},
    {32858, "Jump backward\tLeft", "Left"},
    {32866, "Step to next frame\tE", "E"},
    {32994, "None", ""},
    {32995, "Play next file in the folder", ""},
    {32996, "Turn the monitor off", ""},
    {32997, "Stand by", ""},
    {32998, "Hibernate", ""},
    {32999, "Shutdown", ""},
    {33000, "Log off", ""},
    {33001, "Lock", ""},
    {33002, "Exit", ""},
    {32986, "Disable", ""},
    {32771, "Fit to window", ""},
    {32772, "Default", ""},
    {32773, "1:1", ""},
    {32774, "4:3", ""},
    {32775, "16:9", ""},
    {32776, "16:10", ""},
    {32777, "2:1", ""},
    {32780, "5:4", ""},
    {32782, "None", ""},
    {32800, "Nearest pixel", ""},
    {32801, "Linear", ""},
    {32802, "Best", ""},
    {33005, "25%", ""},
    {33006, "50%", ""},
    {33007, "100%", ""},
    {33008, "150%", ""},
    {33009, "200%", ""},
    {32810, "&Full screen\tF", "F"},
    {32974, "Always on top", ""},
    {32963, "Current frame\tCtrl+H", "Ctrl+H"},
    {32964, "Application window\tCtrl+G", "Ctrl+G"},
    {33012, "Set desktop wallpaper", ""},
    {33015, "Effects\tCtrl+E", "Ctrl+E"},
    {32987, "Disable", ""},
    {32941, "None", ""},
    {32942, "Waves", ""},
    {32943, "RDFT", ""},
    {32854, "Increase volume level\t&Up", "Up"},
    {32859, "Decrease volume level\t&Down", "Down"},
    {32864, "&Mute\tM", "M"},
    {32988, "Disable", ""},
    {32843, "&Add subtitle file", ""},
    {32976, "Check for subtitles online\tCtrl+D", "Ctrl+D"},
    {32982, "Upload subtitle\tCtrl+U", "Ctrl+U"},
    {32803, "Language", ""},
    {32833, "Log", ""},
    {32918, "Media Information\tCtrl+M", "Ctrl+M"},
    {32808, "General\tCtrl+P", "Ctrl+P"},
    {32809, "Video", ""},
    {32813, "Audio", ""},
    {33017, "Subtitle", ""},
    {32829, "Font\tCtrl+F", "Ctrl+F"},
    {32806, "Shortcuts", ""},
    {32924, "Appearance", ""},
    {32990, "YouTube\tCtrl+Y", "Ctrl+Y"},
    {32822, "Others", ""},
    {32836, "Playlist\tCtrl+L", "Ctrl+L"},
    {59393, "&Status bar", ""},
    {32975, "Menu bar", ""},
    {33016, "Control bar", ""},
    {32919, "Default app view...", ""},
    {57664, "&About Pelmora...", ""},
    {33153, "&Keyboard shortcuts", ""},
    {32989, "Media location", ""},
    {33100, "A-B loop\tL", "L"},
    {33101, "Audio delay +\tK", "K"},
    {33102, "Audio delay \u2212\tJ", "J"},
    {33103, "Reset audio delay", ""},
    {33105, "Auto", ""},
    {33106, "On", ""},
    {33107, "Off", ""},
    {33108, "Normalize volume", ""},
    {33109, "Tone-map HDR", ""},
    {33110, "None", ""},
    // Accelerators without a menu item (only the key is fixed).
    {32876, nullptr, "Esc"},
    {32905, nullptr, "Ctrl+W"},
    {32979, nullptr, "Num++"},
    {32981, nullptr, "="},
    {32980, nullptr, "Num+-"},
    {32867, nullptr, "R"},
    {32868, nullptr, "T"},
    {32984, nullptr, "I"},
    {33010, nullptr, "H"},
    {33011, nullptr, "G"},
    {32925, nullptr, "Shift+Up"},
    {32926, nullptr, "Shift+Down"},
    {33104, nullptr, "D"},
    // Second speed keys beside the keypad's, for keyboards without one.
    {33150, nullptr, "]"},
    {33151, nullptr, "["},
    {33152, nullptr, "Backspace"},
};

// Strictly increasing ids also prove there are no duplicates.
TEST(CommandTable, SortedUniqueAndComplete)
{
    const auto table = CommandTable();
    for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].id, table[i].id) << table[i].id;
    for (int id = CommandId::kFlipFirst; id <= CommandId::kFlipLast; ++id) EXPECT_NE(FindCommand(id), nullptr) << id;
    // 32778 and 32779 fall in the gap between "2:1" (32777) and "5:4" (32780), so the lookup must
    // return null there.
    EXPECT_EQ(FindCommand(32778), nullptr);
    EXPECT_EQ(FindCommand(32779), nullptr);
}

TEST(CommandTable, EveryCommandHasItsTextShortcutAndAction)
{
    // Widgets and actions need a `QApplication` before they are created.
    QApplication app(g_argc, g_argv);
    FakeCommandTarget target;
    CCommandHandlers handlers(target);
    CCommandUpdate update(target, handlers);
    QMainWindow window;
    CMainMenu menu(window, target, handlers, update);
    // Building the menu bar creates the actions that `Action(id)` returns below.
    menu.BuildMenuBar(*window.menuBar());

    // Collects the combined key code of each first key to catch one key bound to two commands.
    std::set<int> shortcuts;
    for (const Expected& row : kExpected) {
        SCOPED_TRACE(row.id);
        const CommandInfo* info = FindCommand(row.id);
        ASSERT_NE(info, nullptr);
        // Rows with text must match the table's source text. Rows without text are accelerators
        // that must stay out of the menu.
        if (row.text)
            EXPECT_EQ(CommandSourceText(*info), QString::fromUtf8(row.text));
        else
            EXPECT_FALSE(info->inMenu);
        if (row.id == CommandId::kLanguage) continue;  // the title of the language popup
        QAction* action = menu.Action(row.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->data().toInt(), row.id);
        // An empty expected key means the action carries no shortcut at all.
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(row.key));
        if (*row.key) {
            // `insert` returns false in `.second` when the key is already present.
            EXPECT_TRUE(shortcuts.insert(action->shortcut()[0].toCombined()).second) << "key used twice";
            // Actions added to the window itself fire their shortcuts even when the menu bar is
            // hidden.
            EXPECT_TRUE(window.actions().contains(action)) << "shortcut must work without the menu bar";
        }
        if (row.text) {
            const QString text = QString::fromUtf8(row.text);
            // The label is the text before the tab. "&Open file...\tCtrl+O" shows as "&Open
            // file...", and text without a tab is kept whole.
            EXPECT_EQ(action->text(), text.left(text.indexOf('\t') < 0 ? text.size() : text.indexOf('\t')));
        }
    }
}

TEST(CommandTable, ValueRanges)
{
    EXPECT_EQ(AspectValueOf(32771), 0);
    // Aspect values are zero-based positions in the table, not id offsets. 32771 gives 0 and 32777
    // gives 6.
    EXPECT_EQ(AspectValueOf(32777), 6);
    // Past the 32778–32779 gap, 32780 gives 7, not 9.
    EXPECT_EQ(AspectValueOf(32780), 7);  // "5:4" is the eighth aspect value
    // An id inside the gap maps to -1.
    EXPECT_EQ(AspectValueOf(32778), -1);
    EXPECT_EQ(AspectCommandOf(7), 32780);
    EXPECT_FLOAT_EQ(SpeedValueOf(32967), 0.25f);
    EXPECT_FLOAT_EQ(SpeedValueOf(32971), 4.0f);
    // "150%" maps to the factor 1.5.
    EXPECT_FLOAT_EQ(ZoomValueOf(33008), 1.5f);
}

// The state of each item with nothing open and while a video with audio plays.
struct StateRow {
    int id;
    bool idleEnabled, idleChecked;
    // Expected enabled and checked flags for the same id: first with nothing open, then while
    // playing.
    bool playingEnabled, playingChecked;
};

const StateRow kStates[] = {
    {32860, true, false, true, false},
    {32865, false, false, true, false},
    {32891, false, false, true, false},
    {32871, false, false, true, false},
    {32872, false, false, true, false},
    {32856, false, false, true, false},
    {32858, false, false, true, false},
    {32918, false, false, true, false},
    {32989, false, false, true, false},
    {32869, false, false, true, false},
    {32870, false, false, true, false},
    {32963, false, false, true, false},
    {33012, false, false, true, false},
    {33015, false, false, true, false},
    {32866, false, false, true, false},
    {32810, false, false, true, false},
    {32836, true, true, true, true},
    {59393, true, false, true, false},
    {32917, true, false, true, false},
    {32974, true, false, true, false},
    {32771, true, false, true, false},
    {32772, true, true, true, true},
    {32782, true, true, true, true},
    {32801, true, true, true, true},
    {32941, true, true, true, true},
    {32942, true, false, true, false},
    {33007, true, true, true, true},
    {33005, true, false, true, false},
    {32994, true, true, true, true},
    {32969, false, false, true, true},
    {32967, false, false, true, false},
    {32986, false, true, true, false},
    {32987, false, true, true, false},
    {32988, false, true, true, true},
    {32843, false, false, true, false},
    {32976, false, false, true, false},
    {32982, false, false, false, false},
    {32864, true, false, true, false},
    {57601, true, false, true, false},
    // A-B loop (none set), audio delay, deinterlace Auto, normalize off, tone-map on by default.
    {33100, false, false, true, false},
    {33101, false, false, true, false},
    {33103, false, false, true, false},
    {33105, true, true, true, true},
    {33107, true, false, true, false},
    {33108, true, false, true, false},
    {33109, true, true, true, true},
};

TEST(CommandUpdate, StatesWithNoMediaAndWhilePlaying)
{
    FakeCommandTarget target;
    // The playlist bar is shown, which makes its row checked in both states.
    target.bars[CommandId::kPlaylist] = true;
    target.currentPath = "/media/film.mkv";
    CCommandHandlers handlers(target);
    CCommandUpdate update(target, handlers);
    // The idle context is gathered with no engine and an empty playlist.
    const CommandContext idle = update.Gather();

    FakeCommandEngine engine;
    engine.AddTrack(0, 0, "Video", true);
    engine.AddTrack(1, 1, "English", true);
    engine.AddTrack(3, 2, "English subtitles");
    target.playlistCount = 1;
    target.engine = &engine;
    // Gathered after an engine with video, audio and subtitle tracks and a one-item playlist are
    // attached.
    const CommandContext playing = update.Gather();

    for (const StateRow& row : kStates) {
        SCOPED_TRACE(row.id);
        // Before each `StateOf`, the target is set back to match the context being tested, so the
        // target and the context always agree.
        target.engine = nullptr;
        target.playlistCount = 0;
        CommandState state = update.StateOf(idle, row.id);
        EXPECT_EQ(state.enabled, row.idleEnabled);
        EXPECT_EQ(state.checked, row.idleChecked);
        target.engine = &engine;
        target.playlistCount = 1;
        state = update.StateOf(playing, row.id);
        EXPECT_EQ(state.enabled, row.playingEnabled);
        EXPECT_EQ(state.checked, row.playingChecked);
    }
}

TEST(CommandUpdate, SpecialCases)
{
    FakeCommandTarget target;
    CCommandHandlers handlers(target);
    CCommandUpdate update(target, handlers);
    FakeCommandEngine engine;
    target.engine = &engine;

    // Full screen: enabled and checked even without media; the bars are disabled.
    target.fullScreen = true;
    // The one-argument `StateOf` is used from here on, so each change to the target or engine is
    // seen on the next call.
    EXPECT_TRUE(update.StateOf(32810).enabled);
    EXPECT_TRUE(update.StateOf(32810).checked);
    // In full screen the playlist bar item is disabled.
    EXPECT_FALSE(update.StateOf(32836).enabled);
    target.fullScreen = false;

    // Cover art: no subtitle search or adding; frame step needs a frame rate.
    engine.AddTrack(0, 0, "Cover", true, 0.0);
    engine.attachedPicture = true;
    EXPECT_FALSE(update.StateOf(32843).enabled);
    EXPECT_FALSE(update.StateOf(32866).enabled);

    // An external subtitle file allows the upload, unless the media is a URL.
    engine.AddTrack(3, 0, "subs.srt", true, 0, "/media/subs.srt");
    target.currentPath = "/media/film.mkv";
    EXPECT_TRUE(update.StateOf(32982).enabled);
    target.currentPath = "http://example.com/film.mkv";
    // The same external subtitle no longer allows upload once the current media is a URL.
    EXPECT_FALSE(update.StateOf(32982).enabled);

    // Speed: an engine without any track disables the popup.
    FakeCommandEngine empty;
    target.engine = &empty;
    // Speed rows are enabled while playing in the state table, but not for an engine with no
    // tracks.
    EXPECT_FALSE(update.StateOf(32969).enabled);

    // A-B loop: checked only once both ends are set.
    target.engine = &engine;
    // NAN leaves the B end unset, so the loop item stays unchecked.
    engine.SetAbLoop(5.0, NAN);
    EXPECT_FALSE(update.StateOf(CommandId::kAbLoop).checked);
    engine.SetAbLoop(5.0, 9.0);
    EXPECT_TRUE(update.StateOf(CommandId::kAbLoop).checked);

    // An engine without a recorder leaves the record command disabled while playing.
    engine.canRecord = false;
    target.engine = &engine;
    // Stop stays enabled, showing that only the record item depends on `canRecord`.
    EXPECT_TRUE(update.StateOf(32865).enabled);
    EXPECT_FALSE(update.StateOf(32891).enabled);
}

}  // namespace
