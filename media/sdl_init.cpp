// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/sdl_init.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include <SDL.h>

namespace SDL {

namespace {

enum class AudioStart { kNotAsked, kRunning, kDone };

// guards the state and result of the background start of the sound subsystem
std::mutex g_audio_mutex;
std::condition_variable g_audio_done;
AudioStart g_audio_state = AudioStart::kNotAsked;
int g_audio_result = 0;

int StartAudio(void*)
{
    const int result = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (result != 0) SDL_Log("sound: %s", SDL_GetError());
    {
        std::lock_guard done(g_audio_mutex);
        g_audio_result = result;
        g_audio_state = AudioStart::kDone;
    }
    g_audio_done.notify_all();
    return result;
}

}  // namespace

int InitSubsystems(unsigned flags)
{
    constexpr const char* kComposeFile = "XCOMPOSEFILE";
    // Start-up runs on one thread here, so the environment may change.
    const char* given = std::getenv(kComposeFile);  // NOLINT(concurrency-mt-unsafe)
    const std::optional<std::string> before = given ? std::optional<std::string>(given) : std::nullopt;
    setenv(kComposeFile, "/dev/null", 1);  // NOLINT(concurrency-mt-unsafe)
    const int result = SDL_Init(flags);
    if (before)
        setenv(kComposeFile, before->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
    else
        unsetenv(kComposeFile);  // NOLINT(concurrency-mt-unsafe)
    return result;
}

void StartAudioInBackground()
{
    {
        std::lock_guard lock(g_audio_mutex);
        if (g_audio_state != AudioStart::kNotAsked) return;
        g_audio_state = AudioStart::kRunning;
    }
    // Detached: WaitForAudio is the join. The thread touches nothing but SDL's sound state. An SDL
    // thread, so that SDL frees what it keeps per thread (its error text) when the thread ends.
    SDL_Thread* thread = SDL_CreateThread(StartAudio, "sound start", nullptr);
    if (thread)
        SDL_DetachThread(thread);
    else
        StartAudio(nullptr);  // no thread to be had: the start runs here
}

int WaitForAudio()
{
    std::unique_lock lock(g_audio_mutex);
    g_audio_done.wait(lock, [] { return g_audio_state != AudioStart::kRunning; });
    return g_audio_result;
}

bool AudioReady()
{
    std::lock_guard lock(g_audio_mutex);
    return g_audio_state != AudioStart::kRunning && g_audio_result == 0;
}

void QuitSubsystems()
{
    WaitForAudio();
    SDL_Quit();
    std::lock_guard lock(g_audio_mutex);
    g_audio_state = AudioStart::kNotAsked;
    g_audio_result = 0;
}

}  // namespace SDL
