// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sdl_window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace SDL {

SDLWindow::~SDLWindow()
{
    Destroy();
}

bool SDLWindow::CreateFrom(const void* nativeWindow)
{
    // Any window held before is destroyed first, so calling Create or CreateFrom again never leaks
    // the earlier one; on failure the object is left empty.
    Destroy();
    m_window = SDL_CreateWindowFrom(nativeWindow);
    return m_window != nullptr;
}

bool SDLWindow::Create(const char* title, int width, int height, unsigned flags)
{
    Destroy();
    m_window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
    return m_window != nullptr;
}

bool SDLWindow::GetWMInfo(SDL_SysWMinfo* info) const
{
    if (!m_window || !info) return false;
    info->version.major = 2;
    info->version.minor = 0;
    info->version.patch = 12;
    return SDL_GetWindowWMInfo(m_window, info) == SDL_TRUE;
}

void SDLWindow::Destroy()
{
    // Nulling after destroying lets Destroy run again harmlessly, as the destructor and both
    // create methods do.
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
}

}  // namespace SDL
