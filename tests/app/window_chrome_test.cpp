// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's own caption, its theme and the preferences as a user meets them, on a real X
// display (tests/e2e/window_chrome.sh runs it under Xvfb, with a window manager for the moves).
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/settings/app_settings.h"
#include "app/commands/command_ids.h"
#include "app/dialogs/preferences/color_button.h"
#include "app/dialogs/preferences/custom_property_sheet.h"
#include "app/dialogs/preferences/preference_page.h"
#include "app/commands/keyboard_manager.h"
#include "app/frame/main_frame.h"
#include "app/commands/main_frame_commands.h"
#include "app/commands/main_menu.h"
#include "app/view/object_holder.h"
#include "app/pelmora_app.h"
#include "app/view/pelmora_view.h"
#include "playlist/widgets/data_list_ctrl.h"
#include "playlist/widgets/play_list_view.h"
#include "engine/pelmora.h"
#include "platform/isolated_home.h"
#include "support/app_test_doubles.h"
#include "support/test_support.h"

namespace {

using pelmora_test::QuietApp;

// QApplication keeps references to argc and argv, so they stay alive at namespace scope for every
// test's QApplication.
int g_argc = 1;
char g_name[] = "window_chrome_test";
char* g_argv[] = {g_name, nullptr};
// Set only in the child process of the restart test: there SetUp keeps the parent's home and the
// test body runs its first half.
const char* const kFirstRun = "PELMORA_CHROME_FIRST_RUN";

// Colours set on the Appearance page (COLORREF) and how they show on the screen.
constexpr int kBackground = 0x0000C8;  // red 200
// COLORREF holds 0x00BBGGRR, so 0xB4 in the middle byte is green 180 and the caption should read
// QColor(0, 180, 0).
constexpr int kCaption = 0x00B400;     // green 180
// The high byte is blue: 0xA0 gives QColor(0, 0, 160) on the status bar, while kBackground's low
// byte 0xC8 gives red 200 on the control bar.
constexpr int kStatusBar = 0xA00000;   // blue 160

class WindowChrome : public ::testing::Test {
protected:
    // SetUp builds the home, then the QApplication, then the app, and TearDown undoes them in
    // reverse.
    void SetUp() override
    {
        // The first run of a restart check shares its parent's home.
        if (!getenv(kFirstRun)) m_home = std::make_unique<pelmora_test::IsolatedHome>();
        m_qt = std::make_unique<QApplication>(g_argc, g_argv);
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb")
            << "runs on an X server (tests/support/run_on_x.sh)";
        // Kept apart from SetUp so the restart test can Stop and Start again under the same
        // QApplication.
        Start();
    }

    void Start()
    {
        m_app = std::make_unique<QuietApp>();
        ASSERT_TRUE(m_app->InitInstance({"pelmora"}));
        frame = m_app->MainFrame();
        // m_power is a fixture member, so it outlives every app that Start makes.
        frame->SetPowerActions(&m_power);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        // QTest::keyClick shortcuts only reach the frame once it is the active window.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame)) << "shortcuts need the active window";
    }

    // Ends the application (which saves the settings) as an exit would.
    void Stop()
    {
        m_app->ExitInstance();
        m_app.reset();
        // frame came from m_app, so it is cleared with it.
        frame = nullptr;
    }

    void TearDown() override
    {
        // m_app is null after Stop, as in the parent half of the restart test.
        if (m_app) m_app->ExitInstance();
        m_app.reset();
        m_qt.reset();
    }

    bool Playing() const { return frame->Engine() && (frame->Engine()->State() & MediaPlayer::kStatePlaying); }
    // NaN stands for "no engine", which Open treats as not yet playing.
    double Position() const { return frame->Engine() ? frame->Engine()->Position() : NAN; }
    bool Open(const std::string& path)
    {
        frame->OpenMedia(QString::fromStdString(path), -1, -1, -1, 0, -1);
        // Waits until the engine plays and reports a real position, at most 15 s.
        return QTest::qWaitFor([this] { return Playing() && !std::isnan(Position()); }, 15000);
    }

    // Runs `open` (which opens the sheet and returns when it closes) and, once the sheet is up,
    // `use` on it; the sheet is then cancelled.
    void WithSheet(const std::function<void()>& open, const std::function<void(CCustomPropertySheet&)>& use)
    {
        // ran keeps `use` to one call even if the timer fires again before the sheet has closed.
        bool ran = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The sheet is modal, so the timer finds it through activeModalWidget while open() is
            // still inside the sheet's event loop.
            auto* sheet = qobject_cast<CCustomPropertySheet*>(QApplication::activeModalWidget());
            if (!sheet || ran) return;
            ran = true;
            use(*sheet);
            // Rejecting ends the modal loop, so open() returns and any changes not applied are
            // dropped.
            sheet->reject();
        });
        poll.start(50);
        open();
        // If no sheet ever came up, open() returns without the timer having run `use`.
        EXPECT_TRUE(ran) << "no sheet";
    }
    void WithSheet(int command, const std::function<void(CCustomPropertySheet&)>& use)
    {
        WithSheet([this, command] { frame->OnCommand(command); }, use);
    }

    // The colour on the screen at a point of `widget`.
    static QColor ScreenColour(QWidget& widget, QPoint pos)
    {
        const QPoint global = widget.mapToGlobal(pos);
        // Pending paints are handled first so the grab sees the latest picture.
        QCoreApplication::processEvents();
        // Window 0 grabs the whole screen, here a single 1x1 pixel at the global point.
        return widget.screen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
    }

    void ExpectThemeOnScreen()
    {
        // The caption repaints after Apply arrives, so it is polled for up to 3 s; the other parts
        // are checked once after it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return ScreenColour(*frame, {300, 12}) == QColor(0, 180, 0);
            },
            3000))
            << "caption " << ScreenColour(*frame, {300, 12}).name().toStdString();
        EXPECT_EQ(ScreenColour(frame->ControlBar(), {200, 45}), QColor(200, 0, 0)) << "control bar";
        EXPECT_EQ(ScreenColour(*frame->statusBar(), {frame->statusBar()->width() / 2, 2}), QColor(0, 0, 160))
            << "status bar";
        // This colour is not set by the test, so the docking pane caption keeps it whatever the
        // Appearance page says.
        EXPECT_EQ(ScreenColour(frame->PlayListPane(), {frame->PlayListPane().width() / 2, 3}), QColor(70, 130, 180))
            << "docking pane caption";
    }

    // xdotool on the test's display: the real pointer, so the window manager sees it.
    static void Pointer(const QStringList& arguments)
    {
        // execute returns xdotool's exit code; the 300 ms wait lets the window manager and the app
        // handle each step.
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
        QTest::qWait(300);
    }
    static QStringList At(QPoint p) { return {"mousemove", QString::number(p.x()), QString::number(p.y())}; }
    // The window manager takes over after the first step (the drag distance): the window
    // follows the pointer from there.
    static constexpr QPoint kFirstStep{8, 8};
    // The window moves by (to - from) minus kFirstStep: from (300, 12) to (400, 72) it moves by
    // (92, 52), as the checks after the first drag expect.
    void Drag(QPoint from, QPoint to)
    {
        Pointer(At(from) + QStringList{"mousedown", "1"});
        Pointer(At(from + kFirstStep));
        Pointer(At((from + to) / 2));
        Pointer(At(to) + QStringList{"mouseup", "1"});
    }

    // A press and a release over the middle of a widget.
    void Click(QWidget& widget)
    {
        Pointer(At(widget.mapToGlobal(widget.rect().center())));
        Pointer({"mousedown", "1"});
        Pointer({"mouseup", "1"});
        // Waiting out the double click interval keeps two Clicks in a row from counting as a
        // double click.
        QTest::qWait(QApplication::doubleClickInterval());
    }

    CMainFrame* frame = nullptr;

private:
    std::unique_ptr<pelmora_test::IsolatedHome> m_home;
    std::unique_ptr<QApplication> m_qt;
    std::unique_ptr<QuietApp> m_app;
    pelmora_test::NoPower m_power;
};

// Exact match on the name column; nullptr when missing, which callers here do not check.
QTreeWidgetItem* Row(QTreeWidget& list, const char* name)
{
    const auto found = list.findItems(name, Qt::MatchExactly, 0);
    return found.isEmpty() ? nullptr : found.front();
}

// Appearance colours and a moved shortcut, set through the sheet, work at once and after a restart.
TEST_F(WindowChrome, ThemeAndShortcutsFromTheSheetHoldAfterApplyAndAfterARestart)
{
    // Child half: it changes the theme and the keys and returns, and its TearDown's ExitInstance
    // writes them into the shared home.
    if (getenv(kFirstRun)) {
        WithSheet(CommandId::kPrefAppearance, [](CCustomPropertySheet& sheet) {
            QWidget* page = sheet.Page(CCustomPropertySheet::kAppearance);
            qobject_cast<CColorButton*>(page->findChild<QWidget*>("c1078"))->SetColor(kBackground);
            qobject_cast<CColorButton*>(page->findChild<QWidget*>("c1082"))->SetColor(kCaption);
            qobject_cast<CColorButton*>(page->findChild<QWidget*>("c1100"))->SetColor(kStatusBar);
            // Apply takes effect while the sheet is still open; WithSheet then cancels the sheet.
            sheet.ApplyButton()->click();
        });
        ExpectThemeOnScreen();
        // Ctrl+K goes to "Toggle Mute" first, then to "Stop": the two swap.
        WithSheet(CommandId::kPrefShortcuts, [](CCustomPropertySheet& sheet) {
            QWidget* page = sheet.Page(CCustomPropertySheet::kShortcuts);
            auto* list = page->findChild<QTreeWidget*>("c1057");
            auto* key = page->findChild<QKeySequenceEdit*>("c1062");
            auto* assign = page->findChild<QPushButton*>("c1066");
            for (const char* name : {"Toggle Mute", "Stop"}) {
                list->setCurrentItem(Row(*list, name));
                key->setKeySequence(QKeySequence("Ctrl+K"));
                assign->click();
            }
            // The key moved from Toggle Mute to Stop, and Stop's old key went the other way.
            EXPECT_EQ(Row(*list, "Stop")->text(1), "Ctrl+K");
            EXPECT_EQ(Row(*list, "Toggle Mute")->text(1), "S");
        });
        return;  // the exit stores the settings and the keys
    }
    Stop();  // so this process's exit does not write over the first run's settings
    // The child is this same binary, run with this process's environment plus kFirstRun and
    // filtered to this one test.
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kFirstRun, "1");
    first.setProcessEnvironment(env);
    // The child's output goes straight into this test's output.
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=WindowChrome.ThemeAndShortcutsFromTheSheetHoldAfterApplyAndAfterARestart"});
    ASSERT_TRUE(first.waitForFinished(60000));
    // gtest exits with 0 only if the child's test passed, so its theme and shortcut checks count
    // here.
    ASSERT_EQ(first.exitCode(), 0);

    // A fresh app reads what the child stored.
    Start();
    ExpectThemeOnScreen();
    ASSERT_TRUE(Open(pelmora_test::Fixture("long.mp4")));
    EXPECT_EQ(frame->Keyboard().Key(32865), QKeySequence("Ctrl+K"));
    // The key must reach both the keyboard table and the menu action that carries it.
    EXPECT_EQ(frame->Commands().Menu().Action(32865)->shortcut(), QKeySequence("Ctrl+K"));
    QTest::qWait(300);
    QTest::keyClick(frame, Qt::Key_K, Qt::ControlModifier);
    // No engine left after the key means playback was stopped.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !frame->HasEngine(); }, 3000)) << "Ctrl+K stops";
}

// Regression: on a dark background the control bar's pictures (Prev, Play, Next, Stop) were dark
// too, and the list kept its light background.
TEST_F(WindowChrome, DarkPresetKeepsEveryControlBarPictureVisible)
{
    WithSheet(CommandId::kPrefAppearance, [](CCustomPropertySheet& sheet) {
        QWidget* page = sheet.Page(CCustomPropertySheet::kAppearance);
        auto* preset = page->findChild<QComboBox*>("c1190");
        ASSERT_NE(preset, nullptr);
        // setCurrentIndex does not emit activated, which Qt sends only on user choice, so the
        // signal is emitted by hand below.
        preset->setCurrentIndex(2);
        emit preset->activated(2);
        // 0x262626 is 38 in every byte, so the COLORREF order makes no difference and the bar
        // should show QColor(38, 38, 38).
        EXPECT_EQ(qobject_cast<CColorButton*>(page->findChild<QWidget*>("c1078"))->Color(), 0x262626);
        sheet.ApplyButton()->click();
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ScreenColour(frame->ControlBar(), {200, 45}) == QColor(38, 38, 38);
        },
        3000));
    CObjectHolder& bar = frame->ControlBar();
    // Each button is grabbed whole and its light pixels counted; at least 12 must be lighter than
    // 180.
    for (int id : {CObjectHolder::kPrevious, CObjectHolder::kPlayPause, CObjectHolder::kNext, CObjectHolder::kStop,
                   CObjectHolder::kOpenFiles, CObjectHolder::kMute, CObjectHolder::kPlaylist}) {
        QWidget* button = bar.Control(id);
        const QPoint at = button->mapToGlobal(QPoint(0, 0));
        QCoreApplication::processEvents();
        const QImage shot =
            button->screen()->grabWindow(0, at.x(), at.y(), button->width(), button->height()).toImage();
        int light = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) light += shot.pixelColor(x, y).lightness() > 180;
        EXPECT_GE(light, 12) << "button " << id << " has " << light << " light pixels";
    }
    auto* list = frame->PlayListView().ListCtrl();
    // Sampled 5 px above the bottom of the list's viewport.
    EXPECT_LT(
        ScreenColour(*list->viewport(), {list->viewport()->width() / 2, list->viewport()->height() - 5}).lightness(),
        80)
        << "the list follows the dark theme";
}

TEST_F(WindowChrome, CtrlFOpensTheFontPageAndTheEncodingSwitchesCharsetDetection)
{
    // A file is opened first so the engine exists and its options can be read.
    ASSERT_TRUE(Open(pelmora_test::Fixture("long.mp4")));
    ASSERT_TRUE(frame->Engine()->Options().detect_subtitle_charset);
    bool onFontPage = false;
    WithSheet([this] { QTest::keyClick(frame, Qt::Key_F, Qt::ControlModifier); },
              [&](CCustomPropertySheet& sheet) {
                  onFontPage = sheet.ActivePage() == CCustomPropertySheet::kFont;
                  auto* encoding = sheet.Page(CCustomPropertySheet::kFont)->findChild<QComboBox*>("c1036");
                  encoding->setCurrentIndex(encoding->findText("WINDOWS-1251"));
                  sheet.ApplyButton()->click();
                  // Applying a fixed encoding switches detection off and hands the engine that
                  // charset at once.
                  EXPECT_FALSE(frame->Engine()->Options().detect_subtitle_charset);
                  EXPECT_EQ(frame->Engine()->Options().subtitle_charset, "WINDOWS-1251");
                  // Index 0 is the "Automatic" entry.
                  encoding->setCurrentIndex(0);
                  sheet.ApplyButton()->click();
                  EXPECT_TRUE(frame->Engine()->Options().detect_subtitle_charset) << "\"Automatic\" switches it on";
              });
    EXPECT_TRUE(onFontPage);
}

TEST_F(WindowChrome, ClickOnTheMediaInformationPaneOpensTheMediaInformation)
{
    ASSERT_TRUE(Open(pelmora_test::Fixture("long.mp4")));
    QString opened;
    QTimer poll;
    // Records the class of whatever modal window appears and closes it, so the click's modal loop
    // returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            opened = modal->metaObject()->className();
            modal->close();
        }
    });
    poll.start(50);
    QTest::mouseClick(&frame->MediaInfoPane(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
    EXPECT_EQ(opened, "CMediaInfoSheet");
}

// Under a window manager: the caption moves the window, its corner resizes it, a double click
// and the caption buttons maximise and restore, full screen covers the screen, the close button
// closes; the picture plays on throughout.
TEST_F(WindowChrome, OwnCaptionMovesResizesMaximisesAndClosesUnderAWindowManager)
{
    // Moves, resizes and maximising need a window manager, so without PELMORA_TEST_WM the test
    // skips.
    if (!getenv("PELMORA_TEST_WM")) GTEST_SKIP() << "needs a window manager (PELMORA_TEST_WM)";
    ASSERT_TRUE(Open(pelmora_test::Fixture("long.mp4")));
    EXPECT_TRUE(frame->windowFlags() & Qt::FramelessWindowHint);
    // Starts from a normal 800x500 window so the drags below begin at known points.
    frame->showNormal();
    frame->resize(800, 500);
    QTest::qWait(500);
    const double start = Position();

    const QRect before = frame->frameGeometry();
    Drag(before.topLeft() + QPoint(300, 12), before.topLeft() + QPoint(400, 72));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->frameGeometry().topLeft() != before.topLeft(); }, 3000))
        << "the caption moves the window";
    EXPECT_NEAR(frame->frameGeometry().x() - before.x(), 100 - kFirstStep.x(), 4);
    EXPECT_NEAR(frame->frameGeometry().y() - before.y(), 60 - kFirstStep.y(), 4);

    const QRect moved = frame->frameGeometry();
    // The corner drag starts one pixel inside the bottom-right corner; growing by (80, 40) less
    // kFirstStep gives (72, 32).
    Drag(moved.bottomRight() - QPoint(1, 1), moved.bottomRight() + QPoint(80, 40));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->width() > moved.width(); }, 3000)) << "the corner resizes";
    EXPECT_NEAR(frame->width() - moved.width(), 80 - kFirstStep.x(), 6);
    EXPECT_NEAR(frame->height() - moved.height(), 40 - kFirstStep.y(), 6);

    const QPoint caption = frame->frameGeometry().topLeft() + QPoint(300, 12);
    // Two clicks 80 ms apart on the caption make a double click.
    Pointer(At(caption) + QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isMaximized(); }, 3000)) << "double click maximises";
    // Maximised, the window fills the screen's available area.
    EXPECT_EQ(frame->geometry().size(), frame->screen()->availableGeometry().size());
    auto* maximize = frame->CaptionButton(CustomFrameWnd::kMaximizeButton);
    QTest::qWait(QApplication::doubleClickInterval() + 200);  // the next press is no double click
    Click(*maximize);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isMaximized(); }, 3000)) << "the restore button restores";
    Click(*maximize);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->isMaximized(); }, 3000)) << "the maximise button maximises";
    frame->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame->isMaximized(); }, 3000));

    // The same command is sent twice: the first time the window must cover the whole screen with
    // the view at its top-left corner, the second time it must leave full screen.
    frame->OnCommand(32810);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->geometry() == frame->screen()->geometry(); }, 3000));
    EXPECT_FALSE(maximize->isVisible()) << "no caption in full screen";
    EXPECT_EQ(frame->View().mapTo(frame, QPoint(0, 0)), QPoint(0, 0));
    frame->OnCommand(32810);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->geometry() != frame->screen()->geometry(); }, 3000));
    EXPECT_TRUE(maximize->isVisible());

    // Over a second of playback after all the moves shows the picture kept playing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Playing() && Position() > start + 1.0; }, 10000))
        << "the picture plays on: " << start << " -> " << Position();

    // Always on top through the window manager, without a new native window under the video.
    const WId video = frame->View().winId();
    const auto netState = [this] {
        QProcess xprop;
        // xprop prints the window manager's _NET_WM_STATE of the frame's own native window.
        xprop.start(QStringLiteral("xprop"), {"-id", QString::number(frame->winId()), "_NET_WM_STATE"});
        xprop.waitForFinished(5000);
        return QString::fromLatin1(xprop.readAllStandardOutput());
    };
    frame->SetAlwaysOnTop(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return netState().contains("_NET_WM_STATE_ABOVE"); }, 3000))
        << netState().toStdString();
    frame->SetAlwaysOnTop(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !netState().contains("_NET_WM_STATE_ABOVE"); }, 3000));
    // The view keeps the same native window, so the video's window was not recreated.
    EXPECT_EQ(frame->View().winId(), video);
    EXPECT_TRUE(Playing());

    auto* close = frame->CaptionButton(CustomFrameWnd::kCloseButton);
    // Closed through the caption button, the frame must be hidden within 3 s.
    Click(*close);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->isVisible(); }, 3000)) << "the close button closes";
}

}  // namespace
