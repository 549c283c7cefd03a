#pragma once

namespace SDL {

// SDL_Init for the player's subsystems. Keys reach the player as key events, never as composed
// text, so the X input method SDL opens gets an empty compose table instead of parsing the
// locale's (a large share of SDL's start-up). The caller's XCOMPOSEFILE is back afterwards.
// Call before other threads read the environment. Returns SDL_Init's result.
int InitSubsystems(unsigned flags);

}  // namespace SDL
