// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct SDL_Window;

namespace SDL {

class SDLRenderer;

// What the engine asks of its renderer (from the player's settings).
struct RendererOptions {
    bool vsync = true;     // present synchronised with the display
    bool batching = true;  // SDL's render batching
};

// Creates the engine's renderer on an existing window: accelerated (plus vsync when asked), and
// when that fails a second try with no driver hint, no batching and no flags. A renderer that is
// OpenGL on a software rasteriser is replaced by SDL's software renderer unless a render driver
// was chosen (hint or environment); once the process knows that GL runs on the CPU (no GPU device,
// LIBGL_ALWAYS_SOFTWARE, or an earlier probe) the software renderer is created without a GL probe. Returns false when no renderer exists afterwards; then
// `displayDisabled` is set.
bool CreateEngineRenderer(SDLRenderer& renderer, SDL_Window* window, const RendererOptions& options,
                          bool& displayDisabled);

// "SDL_RENDER_SCALE_QUALITY" from the scale-quality mode (0 nearest, 1 linear, 2 best; others ignored).
void SetScaleQualityHint(int mode);
// The libswscale flags that scale as "SDL_RENDER_SCALE_QUALITY" asks at the moment: nearest (SDL's
// default) as SWS_POINT, linear as SWS_BILINEAR, best as SWS_BICUBIC.
int ScalerFlagsForScaleQuality();

// "SDL_RENDER_DRIVER" when a driver name is given; nothing otherwise.
void SetRenderDriverHint(const char* name);

// False when no GPU device under `deviceRoot` (normally "/dev") can be opened: no readable and
// writable DRM render node in dri/ and no NVIDIA control device. OpenGL then runs on the CPU.
bool HardwareGlPossible(const char* deviceRoot);

// True when the GL_RENDERER string names a rasteriser running on the CPU.
bool IsSoftwareGlRenderer(const char* glRenderer);

}  // namespace SDL
