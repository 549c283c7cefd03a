// SPDX-License-Identifier: GPL-3.0-or-later
// The seek-bar preview in the main window: hovering shows the picture of the hovered time, and
// moving along the bar changes it. Needs an X display (tests/e2e/thumbnails.sh runs it under
// Xvfb); under the offscreen platform it skips.
#include <memory>

#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include "app/frame/main_frame.h"
#include "app/view/object_holder.h"
#include "app/pelmora_app.h"
#include "app/view/slider_ctrl_ex.h"
#include "app/view/thumbnail_window.h"
#include "engine/pelmora.h"
#include "platform/isolated_home.h"
#include "support/test_support.h"

namespace {

int g_argc = 1;
char g_name[] = "thumbnail_window_test";
char* g_argv[] = {g_name, nullptr};

class TestApp : public CPelmoraApp {
protected:
    void ShowMessage(const QString&) override {}
};

class ThumbnailPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home = std::make_unique<pelmora_test::IsolatedHome>();
        m_qt = std::make_unique<QApplication>(g_argc, g_argv);
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb")
            << "runs on an X server (tests/support/run_on_x.sh)";
        m_app = std::make_unique<TestApp>();
        ASSERT_TRUE(m_app->InitInstance({"pelmora"}));
        frame = m_app->MainFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }
    void TearDown() override
    {
        if (m_app) m_app->ExitInstance();
        m_app.reset();
        m_qt.reset();
    }

    // Hovers the seek bar at `seconds` of a 5 s clip and returns the preview's centre colour
    // once a new picture is up.
    QColor HoverAt(double seconds)
    {
        CSliderCtrlEx& seek = frame->ControlBar().SeekBar();
        const int x = 10 + static_cast<int>(seconds / 5.0 * (seek.width() - 20));
        ThumbnailWindow* popup = seek.findChild<ThumbnailWindow*>();
        const int before = popup ? popup->PicturesShown() : 0;
        // The real pointer moves, as a user's would (the control bar's centre buttons may lie over the
        // middle of a short bar, so the times asked avoid it).
        QCursor::setPos(seek.mapToGlobal(QPoint(x, seek.height() / 2)));
        popup = seek.findChild<ThumbnailWindow*>();
        if (!popup || !QTest::qWaitFor([&] { return popup->isVisible() && popup->PicturesShown() > before; }, 10000))
            return QColor();
        QTest::qWait(100);
        QWidget* picture = popup->PictureArea();
        const QPoint centre = picture->mapToGlobal(QPoint(picture->width() / 2, picture->height() / 2));
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage();
        return shot.pixelColor(0, 0);
    }
    QString HoverLabel()
    {
        ThumbnailWindow* popup = frame->ControlBar().SeekBar().findChild<ThumbnailWindow*>();
        QLabel* label = popup ? popup->findChild<QLabel*>(QString::number(ThumbnailWindow::kTimeLabel)) : nullptr;
        return label ? label->text() : QString();
    }

    CMainFrame* frame = nullptr;

private:
    std::unique_ptr<pelmora_test::IsolatedHome> m_home;
    std::unique_ptr<QApplication> m_qt;
    std::unique_ptr<TestApp> m_app;
};

TEST_F(ThumbnailPreview, HoveringTheSeekBarShowsThePictureOfTheHoveredTime)
{
    frame->OpenMedia(QString::fromStdString(pelmora_test::Fixture("colours.mp4")), -1, -1, -1, 0, -1);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return frame->Engine() && (frame->Engine()->State() & MediaPlayer::kStatePlaying); }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([this] { return frame->ControlBar().SeekBar().findChild<ThumbnailWindow*>(); }, 15000))
        << "the preview exists while playing";
    // Guards against the preview's own opening of the input taking the processor before the first picture.
    EXPECT_GT(frame->Engine()->Stats().first_picture_time, 0.0);
    frame->OnCommand(32860);  // paused, so the clip does not end under the test

    const struct {
        double seconds;
        const char* label;
        QColor colour;
    } hovers[] = {{1.5, "00:00:01", Qt::green},
                  {3.5, "00:00:03", Qt::yellow},
                  {0.5, "00:00:00", Qt::red},
                  {4.5, "00:00:04", Qt::magenta}};
    for (const auto& h : hovers) {
        SCOPED_TRACE(h.seconds);
        const QColor shown = HoverAt(h.seconds);
        ASSERT_TRUE(shown.isValid()) << "no picture came";
        EXPECT_EQ(HoverLabel(), h.label);
        EXPECT_NEAR(shown.red(), h.colour.red(), 60) << shown.name().toStdString();
        EXPECT_NEAR(shown.green(), h.colour.green(), 60) << shown.name().toStdString();
        EXPECT_NEAR(shown.blue(), h.colour.blue(), 60) << shown.name().toStdString();
    }

    frame->CloseMedia(false);
    EXPECT_FALSE(frame->ControlBar().SeekBar().findChild<ThumbnailWindow*>()) << "the preview goes with the media";
}

}  // namespace

// Guards against freeing the maker under a running request: closing waits for the worker.
TEST_F(ThumbnailPreview, ClosingWhileAPictureIsMadeStopsTheWorkerFirst)
{
    CSliderCtrlEx& seek = frame->ControlBar().SeekBar();
    for (int round = 0; round < 5; ++round) {
        auto popup = std::make_unique<ThumbnailWindow>(&seek);
        ASSERT_TRUE(popup->Start(pelmora_test::Fixture("hd1080.mp4"), 0, false));
        popup->ShowAt(1500000, 300, 500);
        QTest::qWait(round * 20);
        popup->ShowAt(500000, 320, 500);
        popup.reset();
    }
    QTest::qWait(100);  // a picture posted before the close must not reach a dead window
}
