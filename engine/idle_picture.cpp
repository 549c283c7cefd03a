// SPDX-License-Identifier: GPL-3.0-or-later
// The picture shown while sound plays with nothing to draw: the renderer owns the window then, so
// the engine draws its owner's idle picture itself, centred on black.
#include <SDL.h>

#include "engine/pelmora_engine.h"

namespace MediaPlayer {

void PelmoraEngine::SetIdlePicture(std::vector<uint32_t> argb, int width, int height)
{
    const bool valid = width > 0 && height > 0 && argb.size() == static_cast<size_t>(width) * height;
    m_idle_pixels = valid ? std::move(argb) : std::vector<uint32_t>{};
    m_idle_width = valid ? width : 0;
    m_idle_height = valid ? height : 0;
    m_idle_texture.Release();
    RequestRedraw();
}

bool PelmoraEngine::ShowsIdlePicture() const
{
    return !m_options.display_disabled && !m_video_stream && m_show_mode != 1 && m_show_mode != 2;
}

void PelmoraEngine::DrawIdlePicture()
{
    if (!m_renderer->Get()) return;
    m_renderer->SetViewport(nullptr);
    m_renderer->Clear();
    if (!m_idle_pixels.empty()) {
        if (!m_idle_texture.Get()) {
            m_idle_texture.SetSize(m_idle_width, m_idle_height);
            if (!m_idle_texture.Realloc(*m_renderer, false) ||
                SDL_UpdateTexture(m_idle_texture.Get(), nullptr, m_idle_pixels.data(), m_idle_width * 4) < 0)
                m_idle_texture.Release();
        }
        int w = 0, h = 0;
        if (m_idle_texture.Get() && SDL_GetRendererOutputSize(m_renderer->Get(), &w, &h) == 0) {
            // At its own size on whole pixels: a small window crops it rather than squeezing it.
            const int left = (w - m_idle_width) / 2;
            const int top = (h - m_idle_height) / 2;
            const SDL_FRect target{static_cast<float>(left), static_cast<float>(top), static_cast<float>(m_idle_width),
                                   static_cast<float>(m_idle_height)};
            m_renderer->CopyEx(m_idle_texture, nullptr, &target, 0, SDL_FLIP_NONE);
        }
    }
    m_renderer->Present();
}

}  // namespace MediaPlayer
