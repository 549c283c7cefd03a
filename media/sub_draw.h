// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include <SDL_rect.h>

namespace SDL {
class SDLRenderer;
class SDLTexture;
}  // namespace SDL

namespace MediaPlayer {

class AssContext;

// Text subtitles for one picture: libass renders `timeMs` at the window's size, and a changed
// result is uploaded into the subtitle texture. True when the subtitle texture is to be drawn.
bool PrepareTextSubtitles(AssContext& ass, SDL::SDLRenderer& renderer, SDL::SDLTexture& texture, int64_t timeMs,
                          int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

// Where the text subtitle texture goes: none for the whole logical area; with a subtitle position
// p other than 0, the picture's rectangle moved up by p.
std::optional<SDL_FRect> TextSubtitleDestination(int position, int pictureWidth, int pictureHeight);

}  // namespace MediaPlayer
