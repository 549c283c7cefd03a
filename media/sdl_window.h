// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct SDL_Window;
struct SDL_SysWMinfo;

namespace SDL {

// Owns an SDL_Window, normally made from a native window the user interface already has.
class SDLWindow {
public:
    SDLWindow() = default;
    SDLWindow(const SDLWindow&) = delete;
    SDLWindow& operator=(const SDLWindow&) = delete;
    virtual ~SDLWindow();

    bool CreateFrom(const void* nativeWindow);
    // A window of SDL's own (development player, tests under Xvfb).
    bool Create(const char* title, int width, int height, unsigned flags);
    bool GetWMInfo(SDL_SysWMinfo* info) const;
    void Destroy();
    SDL_Window* Get() const { return m_window; }

private:
    SDL_Window* m_window = nullptr;
};

}  // namespace SDL
