// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sdl_render_setup.h"

#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL.h>
extern "C" {
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "media/sdl_renderer.h"

namespace SDL {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// The GL_RENDERER string of the renderer's current context, or null for non-GL renderers.
const char* GlRendererName(const SDLRenderer& renderer)
{
    const char* name = renderer.Info().name;
    if (!name || std::strncmp(name, "opengl", 6) != 0) return nullptr;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return nullptr;
    return reinterpret_cast<const char*>(getString(kGlRenderer));
}

// Set once this process knows that OpenGL would run on the CPU: either no GPU device can be
// reached or a probe found a software rasteriser. Creating a GL context on llvmpipe only to
// throw it away costs more than a hundred milliseconds on every opening.
std::atomic<bool> g_software_gl{false};

bool SoftwareGlForced()
{
    const char* value = std::getenv("LIBGL_ALWAYS_SOFTWARE");  // NOLINT(concurrency-mt-unsafe): never written
    return value && (!std::strcmp(value, "1") || !strcasecmp(value, "true") || !strcasecmp(value, "yes"));
}

bool SoftwareGlKnown()
{
    static const bool no_gpu = SoftwareGlForced() || !HardwareGlPossible("/dev");
    return no_gpu || g_software_gl;
}

bool DriverChosen()
{
    const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return hint && *hint;
}

// OpenGL on llvmpipe costs about four times the CPU of SDL's software renderer drawing straight
// into the X11 framebuffer.
void PreferSoftwareOverSoftGl(SDLRenderer& renderer, SDL_Window* window)
{
    if (DriverChosen()) return;
    const char* gl = GlRendererName(renderer);
    if (!IsSoftwareGlRenderer(gl)) return;
    av_log(nullptr, AV_LOG_VERBOSE, "OpenGL runs on %s; using the software renderer.\n", gl);
    g_software_gl = true;
    renderer.Destroy();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!renderer.Create(window, -1, SDL_RENDERER_SOFTWARE)) renderer.Create(window, -1, 0);
}

// SDL's software renderer drawing straight into the X11 framebuffer, when GL is known to be
// a software rasteriser and no driver was chosen.
bool CreateSoftwareFirst(SDLRenderer& renderer, SDL_Window* window)
{
    if (DriverChosen() || !SoftwareGlKnown()) return false;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return renderer.Create(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

bool IsSoftwareGlRenderer(const char* glRenderer)
{
    return glRenderer && (std::strstr(glRenderer, "llvmpipe") || std::strstr(glRenderer, "softpipe"));
}

bool HardwareGlPossible(const char* deviceRoot)
{
    const std::string root = deviceRoot;
    if (access((root + "/nvidiactl").c_str(), R_OK | W_OK) == 0) return true;
    DIR* dri = opendir((root + "/dri").c_str());
    if (!dri) return false;
    bool found = false;
    while (const dirent* entry = readdir(dri)) {  // NOLINT(concurrency-mt-unsafe): this stream is ours alone
        if (std::strncmp(entry->d_name, "renderD", 7) == 0 &&
            access((root + "/dri/" + entry->d_name).c_str(), R_OK | W_OK) == 0) {
            found = true;
            break;
        }
    }
    closedir(dri);
    return found;
}

bool CreateEngineRenderer(SDLRenderer& renderer, SDL_Window* window, const RendererOptions& options,
                          bool& displayDisabled)
{
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, options.batching ? "1" : "0");
    if (window && CreateSoftwareFirst(renderer, window)) return true;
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

void SetScaleQualityHint(int mode)
{
    static const char* const kNames[] = {"nearest", "linear", "best"};
    if (mode >= 0 && mode <= 2) SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, kNames[mode]);
}

int ScalerFlagsForScaleQuality()
{
    const char* hint = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
    if (!hint) return SWS_POINT;
    if (!strcasecmp(hint, "linear") || !std::strcmp(hint, "1")) return SWS_BILINEAR;
    if (!strcasecmp(hint, "best") || !std::strcmp(hint, "2")) return SWS_BICUBIC;
    return SWS_POINT;
}

void SetRenderDriverHint(const char* name)
{
    if (name && *name) SDL_SetHint(SDL_HINT_RENDER_DRIVER, name);
}

}  // namespace SDL
