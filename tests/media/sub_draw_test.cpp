// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sub_draw.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}
#include <SDL.h>

#include "media/ass_context.h"
#include "media/sdl_renderer.h"
#include "media/sdl_surface.h"
#include "media/sdl_texture.h"
#include "media/sub_input.h"
#include "media/sub_text_file.h"
#include "support/test_support.h"

namespace {

using namespace MediaPlayer;

// First row holding a bright pixel, or -1.
int TopOfText(SDL_Surface* s)
{
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            if (row[x * 4] > 200 && row[x * 4 + 1] > 200 && row[x * 4 + 2] > 200) return y;
        }
    }
    return -1;
}

class SubDraw : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_target.CreateRGB(0, 320, 240, 32));
        ASSERT_TRUE(m_renderer.CreateSoftware(m_target.Get()));
        SubtitleInput input;
        ASSERT_EQ(input.Open(pelmora_test::Fixture("subs.srt"), true), 0);
        ASSERT_EQ(LoadTextSubtitleStream(input.Format(), 0, input.Charset(), SubtitleStyle{}, m_ass), 0);
    }

    // Draws the subtitles of `ms` over a black picture; the row where the text starts, or -1.
    int Draw(int64_t ms, int position)
    {
        m_renderer.SetDrawColor(0, 0, 0, 255);
        m_renderer.Clear();
        if (PrepareTextSubtitles(m_ass, m_renderer, m_texture, ms, 320, 240, 320, 240)) {
            const auto dst = TextSubtitleDestination(position, 320, 240);
            EXPECT_EQ(m_renderer.CopyEx(m_texture, nullptr, dst ? &*dst : nullptr, 0, SDL_FLIP_NONE), 0);
        }
        return TopOfText(m_target.Get());
    }

    SDL::SDLSurface m_target;
    SDL::SDLRenderer m_renderer;
    SDL::SDLTexture m_texture{SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND};
    AssContext m_ass;
};

TEST_F(SubDraw, TextIsDrawnInTheBottomBandOnlyWhileItsCueLasts)
{
    const int top = Draw(1000, 0);
    EXPECT_GT(top, 160);
    EXPECT_EQ(Draw(1100, 0), top) << "unchanged text keeps its texture";
    EXPECT_EQ(Draw(2700, 0), -1);
    EXPECT_GT(Draw(4000, 0), 160);
}

TEST_F(SubDraw, ReleasedTextureIsMadeAgainForUnchangedText)
{
    // A track switch or a scale-quality change releases the texture while the same cue is shown
    // (and, paused, the time stays the same): libass reports no change, the text must stay.
    const int top = Draw(1000, 0);
    ASSERT_GT(top, 160);
    m_texture.Release();
    EXPECT_EQ(Draw(1000, 0), top);
    m_texture.Release();
    EXPECT_EQ(Draw(1100, 0), top);
}

TEST_F(SubDraw, PositionMovesTextUp)
{
    const int top = Draw(1000, 0);
    EXPECT_EQ(Draw(1000, 10), top - 10);
    EXPECT_EQ(Draw(1000, -10), top + 10);
}

}  // namespace
