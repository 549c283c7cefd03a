// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sub_bitmap.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <SDL_rect.h>

#include "media/sdl_texture.h"

namespace MediaPlayer {

// In a 1920x1080 texture: x=1900 with w=100 gives w=20; x=-5 becomes 0 with w kept; x=2000 becomes
// 1920 with w=0, so false.
bool ClampSubtitleRect(int width, int height, SDL_Rect* r)
{
    r->x = std::clamp(r->x, 0, width);
    r->y = std::clamp(r->y, 0, height);
    r->w = std::clamp(r->w, 0, width - r->x);
    r->h = std::clamp(r->h, 0, height - r->y);
    return r->w > 0 && r->h > 0;
}

int UploadBitmapSubtitle(SDL::SDLRenderer& renderer, SDL::SDLTexture& texture, const AVSubtitle& sub, int width,
                         int height)
{
    // A zero or negative size fails before the texture is touched.
    if (width <= 0 || height <= 0) return -1;
    texture.SetSize(width, height);
    // A reused texture of the same size keeps its pixels: clear it so no earlier subtitle shows through.
    if (!texture.Realloc(renderer, true) || texture.Clear() < 0) return -1;
    for (unsigned i = 0; i < sub.num_rects; ++i) {
        const AVSubtitleRect* rect = sub.rects[i];
        // Only palette bitmaps that have both pixel indices (data[0]) and a palette (data[1]) are
        // drawn; text rectangles and rectangles clipped to nothing are skipped.
        if (rect->type != SUBTITLE_BITMAP || !rect->data[0] || !rect->data[1]) continue;
        SDL_Rect r{rect->x, rect->y, rect->w, rect->h};
        if (!ClampSubtitleRect(width, height, &r)) continue;
        const uint8_t* const planes[4] = {rect->data[0], rect->data[1], nullptr, nullptr};
        const int linesizes[4] = {rect->linesize[0], rect->linesize[1], 0, 0};
        const int ret = texture.UploadConverted(AV_PIX_FMT_PAL8, &r, r.w, r.h, planes, linesizes, {});
        // An upload error stops the loop, and rectangles already drawn stay in the texture.
        if (ret < 0) return ret;
    }
    return 0;
}

}  // namespace MediaPlayer
