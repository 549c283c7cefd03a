// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include "app/view/osd_window.h"

namespace {

// Kept at namespace scope because QApplication holds on to argc and argv while it exists.
int g_argc = 1;
char g_name[] = "osd_window_test";
char* g_argv[] = {g_name, nullptr};

TEST(OSDWindow, HeightByIndex)
{
    const int expect[] = {18, 10, 6, 4, 8, 8};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(COSDWindow::HeightDivisor(i), expect[i]) << i;
    // The divisors do not grow with the index: 720 / 8 = 90 for index 4 is smaller than 720 / 4 =
    // 180 for index 3.
    EXPECT_LT(720 / COSDWindow::HeightDivisor(4), 720 / COSDWindow::HeightDivisor(3));
}

TEST(OSDWindow, ShowsOverTheTopOfTheViewAndHidesAfterTwoSeconds)
{
    QApplication app(g_argc, g_argv);
    QWidget view;
    view.resize(720, 360);
    view.show();
    COSDWindow osd(&view);
    osd.SetFont("Segoe UI", 1, true);
    osd.Show("Volume: 50%");
    EXPECT_TRUE(osd.isVisible());
    EXPECT_EQ(osd.Text(), "Volume: 50%");
    // Size index 1 has divisor 10, so the 360-pixel view gives a height of 36; the window spans
    // the full width at the view's top-left corner in screen coordinates.
    EXPECT_EQ(osd.geometry(), QRect(view.mapToGlobal(QPoint(0, 0)), QSize(720, 36)));
    EXPECT_FALSE(osd.grab().isNull());
    // The window must hide by itself after about two seconds; the wait allows up to 4 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !osd.isVisible(); }, 4000));
}

TEST(OSDWindow, NothingWhenDisabledMinimisedOrEmpty)
{
    QApplication app(g_argc, g_argv);
    QWidget view;
    view.resize(400, 300);
    view.show();
    COSDWindow osd(&view);
    // Empty text shows nothing, as do a disabled window and a minimised view below.
    osd.Show("");
    EXPECT_FALSE(osd.isVisible());
    osd.Enable(false);
    osd.Show("Paused");
    EXPECT_FALSE(osd.isVisible());
    osd.Enable(true);
    view.setWindowState(Qt::WindowMinimized);
    osd.Show("Paused");
    EXPECT_FALSE(osd.isVisible());
    view.setWindowState(Qt::WindowNoState);
    osd.Show("Paused");
    EXPECT_TRUE(osd.isVisible());
    osd.Hide();
    EXPECT_FALSE(osd.isVisible());
}

}  // namespace
