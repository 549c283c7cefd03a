// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine_harness.h"
#include "support/test_support.h"

namespace {

using pelmora_test::EngineHarness;
using pelmora_test::Fixture;

// Pixels of the presented picture that are not black. The software renderer presents into the
// window's surface, so the test reads it there.
int LitPixels(SDL_Window* window)
{
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) return -1;
    int lit = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            uint32_t raw = 0;
            std::memcpy(&raw, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                        s->format->BytesPerPixel);
            Uint8 r, g, b;
            SDL_GetRGB(raw, s->format, &r, &g, &b);
            lit += (r | g | b) != 0;
        }
    return lit;
}

// Waves and spectrum reach the screen through the renderer (never the window surface behind its
// back), and a change of mode starts on black.
TEST(Visualisation, WavesAndSpectrumArePresentedByTheRendererAndNoneIsBlack)
{
    pelmora_test::SdlSession sdl;
    EngineHarness h(sdl.window);
    MediaPlayer::PelmoraOptions options;
    options.visual_mode = 1;
    ASSERT_TRUE(h.Start(Fixture("tone440.wav"), options));
    ASSERT_TRUE(h.RunUntilMessage(MediaPlayer::kMsgPlaying, 10));
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        h.engine->SetVisualMode(mode);
        const int before = h.engine->VisualisationDraws();
        h.RunUntil([&](const pelmora_test::ReceivedMessage&) { return h.engine->VisualisationDraws() > before + 5; },
                   5);
        EXPECT_GT(LitPixels(sdl.window), 100);
    }
    h.engine->SetVisualMode(-1);
    h.engine->RefreshVideo();
    EXPECT_EQ(LitPixels(sdl.window), 0);
}

}  // namespace
