// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AVSubtitle;
struct SDL_Rect;

namespace SDL {
class SDLRenderer;
class SDLTexture;
}  // namespace SDL

namespace MediaPlayer {

// Clamps a subtitle rectangle into a texture of width x height: x and y into 0..size, width and
// height into what remains. False when nothing remains.
bool ClampSubtitleRect(int width, int height, SDL_Rect* rect);

// Draws a bitmap subtitle into the subtitle texture: the texture is made width x height (the
// picture's size stands in for a subtitle without one) and cleared, and each palette rectangle is
// converted into it. Returns 0 or a negative error.
int UploadBitmapSubtitle(SDL::SDLRenderer& renderer, SDL::SDLTexture& texture, const AVSubtitle& sub, int width,
                         int height);

}  // namespace MediaPlayer
