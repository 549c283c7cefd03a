#include "media/sdl_render_setup.h"

#include <cstring>

#include <SDL.h>
extern "C" {
#include <libavutil/log.h>
}

#include "media/sdl_renderer.h"

namespace SDL {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// The GL_RENDERER string of the renderer's current context, or null for non-GL renderers.
const char* GlRendererName(const SDLRenderer& renderer) {
    const char* name = renderer.Info().name;
    if (!name || std::strncmp(name, "opengl", 6) != 0) return nullptr;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return nullptr;
    return reinterpret_cast<const char*>(getString(kGlRenderer));
}

bool DriverChosen() {
    const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return hint && *hint;
}

// OpenGL on llvmpipe costs about four times the CPU of SDL's software renderer drawing straight
// into the X11 framebuffer.
void PreferSoftwareOverSoftGl(SDLRenderer& renderer, SDL_Window* window) {
    if (DriverChosen()) return;
    const char* gl = GlRendererName(renderer);
    if (!IsSoftwareGlRenderer(gl)) return;
    av_log(nullptr, AV_LOG_VERBOSE, "OpenGL runs on %s; using the software renderer.\n", gl);
    renderer.Destroy();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!renderer.Create(window, -1, SDL_RENDERER_SOFTWARE)) renderer.Create(window, -1, 0);
}

}  // namespace

bool IsSoftwareGlRenderer(const char* glRenderer) {
    return glRenderer && (std::strstr(glRenderer, "llvmpipe") || std::strstr(glRenderer, "softpipe"));
}

bool CreateEngineRenderer(SDLRenderer& renderer, SDL_Window* window, const RendererOptions& options,
                          bool& displayDisabled) {
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, options.batching ? "1" : "0");
    uint32_t flags = SDL_RENDERER_ACCELERATED;
    if (options.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    if (renderer.Create(window, -1, flags)) {
        PreferSoftwareOverSoftGl(renderer, window);
    } else {
        // The second try ignores the settings and the environment alike; afterwards the hints go
        // back to their defaults so that the next engine's settings apply again.
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_BATCHING, "0", SDL_HINT_OVERRIDE);
        if (!renderer.Create(window, -1, 0)) displayDisabled = true;
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_BATCHING);
    }
    return renderer.Get() != nullptr;
}

void SetScaleQualityHint(int mode) {
    static const char* const kNames[] = {"nearest", "linear", "best"};
    if (mode >= 0 && mode <= 2) SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, kNames[mode]);
}

void SetRenderDriverHint(const char* name) {
    if (name && *name) SDL_SetHint(SDL_HINT_RENDER_DRIVER, name);
}

}  // namespace SDL
