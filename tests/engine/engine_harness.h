// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives one engine the way the main window does: a forwarding message loop, and 101 answered with
// RefreshVideo on the test's thread.

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "engine/pelmora.h"

namespace pelmora_test {

// Collects every engine log line of the process.
class LogCapture {
public:
    static void Install()
    {
        av_log_set_level(AV_LOG_VERBOSE);
        av_log_set_callback(&LogCapture::Callback);
    }
    static bool Contains(const std::string& text)
    {
        std::lock_guard lock(Mutex());
        for (const auto& line : Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    static std::string All()
    {
        std::lock_guard lock(Mutex());
        std::string all;
        for (const auto& line : Lines()) all += line;
        return all;
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Callback(void* avcl, int level, const char* fmt, va_list vl)
    {
        if (level > AV_LOG_VERBOSE) return;
        char line[1024];
        int print_prefix = 1;
        av_log_format_line(avcl, level, fmt, vl, line, sizeof line, &print_prefix);
        std::lock_guard lock(Mutex());
        Lines().push_back(line);
    }
};

struct SdlSession {
    SdlSession()
    {
        // The engine tests draw nothing: the dummy video driver keeps Mesa (and its leaks) out of the process.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0) ADD_FAILURE() << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
        if (!window) ADD_FAILURE() << SDL_GetError();
    }
    ~SdlSession()
    {
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    SDL_Window* window = nullptr;
};

// Base of the engine test suites: an SDL session for the engine to draw into, and the log captured.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { LogCapture::Install(); }
    SdlSession sdl;
};

struct ReceivedMessage {
    int what, arg1, arg2;
};

class EngineHarness {
public:
    explicit EngineHarness(SDL_Window* window) : engine(MediaPlayer::Pelmora::Create(window, nullptr)) {}
    // The engine's loop thread uses this harness: end it first.
    ~EngineHarness() { engine.reset(); }

    // Starts the forwarding loop and opens the input.
    bool Start(const std::string& input, const MediaPlayer::PelmoraOptions& options = {})
    {
        engine->SetOptions(options);
        engine->SetInput(input);
        bool loop = engine->StartMessageLoop([this](MediaPlayer::Pelmora* e) {
            MediaPlayer::EngineMessage m;
            int ret;
            while ((ret = e->Messages().Take(&m, true)) == 1) {
                MediaPlayer::MessageQueue::FreePayload(&m);
                {
                    std::lock_guard lock(m_mutex);
                    m_inbox.push_back({m.what, m.arg1, m.arg2});
                }
                m_cond.notify_all();
                if (m.what == MediaPlayer::kMsgEnded) return 0;
            }
            return ret;
        });
        return loop && engine->Open();
    }

    // Handles messages on this thread (101 → RefreshVideo) until `done` holds or the time runs out.
    bool RunUntil(const std::function<bool(const ReceivedMessage&)>& done, double seconds)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            ReceivedMessage m{};
            {
                std::unique_lock lock(m_mutex);
                if (!m_cond.wait_until(lock, deadline, [&] { return !m_inbox.empty(); })) return false;
                m = m_inbox.front();
                m_inbox.pop_front();
            }
            if (m.what != MediaPlayer::kMsgRefresh || history.empty() || history.back().what != m.what)
                history.push_back(m);
            if (m.what == MediaPlayer::kMsgRefresh) engine->RefreshVideo();
            if (done(m)) return true;
        }
    }
    bool RunUntilMessage(int what, double seconds)
    {
        return RunUntil([what](const ReceivedMessage& m) { return m.what == what; }, seconds);
    }
    // Plays for a while, answering refresh requests.
    void PlayFor(double seconds)
    {
        RunUntil([](const ReceivedMessage&) { return false; }, seconds);
    }
    bool Saw(int what) const
    {
        for (const auto& m : history)
            if (m.what == what) return true;
        return false;
    }
    const ReceivedMessage* Last(int what) const
    {
        for (auto it = history.rbegin(); it != history.rend(); ++it)
            if (it->what == what) return &*it;
        return nullptr;
    }

    std::unique_ptr<MediaPlayer::Pelmora> engine;
    std::vector<ReceivedMessage> history;  // consecutive 101s collapsed

private:
    std::mutex m_mutex;  // guards m_inbox
    std::condition_variable m_cond;
    std::deque<ReceivedMessage> m_inbox;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace pelmora_test
