// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace SDL {

// SDL_Init for the player's subsystems. Keys reach the player as key events, never as composed
// text, so the X input method SDL opens gets an empty compose table instead of parsing the
// locale's (a large share of SDL's start-up). The caller's XCOMPOSEFILE is back afterwards.
// Call before other threads read the environment. Returns SDL_Init's result.
int InitSubsystems(unsigned flags);

// Starts SDL's sound subsystem on a thread of its own (after InitSubsystems): the connection to a
// sound server then overlaps the window and the opening of the input instead of coming first.
void StartAudioInBackground();
// The result of that start once it is done (0 when none was started: the caller initialised the
// sound itself). Whatever opens a sound device or lists devices waits here first.
int WaitForAudio();
// True when sound is usable now, without waiting (for lists built while the start still runs).
bool AudioReady();
// SDL_Quit once the sound's start is done; a later InitSubsystems and StartAudioInBackground start afresh.
void QuitSubsystems();

}  // namespace SDL
