// SPDX-License-Identifier: GPL-3.0-or-later
// Runs for real only on an X display (tests/e2e/view_on_display.sh starts it under Xvfb);
// under the offscreen platform of the unit tests it skips.
#include <gtest/gtest.h>
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <SDL.h>

#include "app/view/pelmora_view.h"

namespace {

int g_argc = 1;
char g_name[] = "view_on_display_test";
char* g_argv[] = {g_name, nullptr};

QColor ScreenPixel(const QPoint& global)
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return shot.pixelColor(global);
}

// SDL draws into the view's native window, follows its size, and Qt never paints over it.
TEST(ViewOnDisplay, SdlDrawsIntoTheViewAndFollowsItsSize)
{
    QApplication app(g_argc, g_argv);
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb")
        << "runs on an X server (tests/support/run_on_x.sh)";
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        QWidget top;
        auto* layout = new QVBoxLayout(&top);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new CPelmoraView(&top);
        layout->addWidget(view);
        top.resize(320, 240);
        top.move(0, 0);
        top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
        QString error;
        ASSERT_TRUE(view->CreateSDLWindow(&error)) << error.toStdString();
        ASSERT_TRUE(view->HasSDLWindow());
        SDL_Renderer* renderer = SDL_CreateRenderer(view->Window().Get(), -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        auto fill = [&](Uint8 r, Uint8 g, Uint8 b) {
            SDL_SetRenderDrawColor(renderer, r, g, b, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
        };
        view->SetRedrawHandler([&] { fill(200, 0, 0); });
        fill(200, 0, 0);
        QTest::qWait(200);
        const QPoint centre = view->mapToGlobal(view->rect().center());
        EXPECT_EQ(ScreenPixel(centre), QColor(200, 0, 0));
        // A Qt repaint must not wipe the picture.
        view->update();
        QTest::qWait(200);
        EXPECT_EQ(ScreenPixel(centre), QColor(200, 0, 0));

        top.resize(640, 480);
        QTest::qWait(300);
        fill(0, 0, 200);
        QTest::qWait(200);
        const QPoint farCorner = view->mapToGlobal(QPoint(view->width() - 10, view->height() - 10));
        EXPECT_EQ(ScreenPixel(farCorner), QColor(0, 0, 200)) << "SDL missed the resize";
        SDL_DestroyRenderer(renderer);
        view->DestroySDLWindow();
    }
    SDL_Quit();
}

}  // namespace
