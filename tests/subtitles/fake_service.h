// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

// Passed to posix_spawnp so that the child inherits the test's environment.
extern char** environ;

namespace pelmora_test {

// tests/support/fake_subtitle_service.py on 127.0.0.1, stopped when this goes.
class FakeSubtitleService {
public:
    explicit FakeSubtitleService(std::vector<std::string> arguments)
    {
        m_log = MakeTempDir() + "/requests.jsonl";
        // The script writes every request it gets to m_log; the extra arguments follow the fixed
        // ones.
        std::vector<std::string> argv{"python3", SourcePath("tests/support/fake_subtitle_service.py"), "--log", m_log};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> raw;
        // The pointers refer into argv's strings, which stay alive until the spawn call returns.
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        int out[2];
        // If the pipe cannot be made, the object keeps m_pid -1 and port 0, and the destructor
        // kills nothing.
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout goes into the pipe, and it closes its own copy of the read end.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawnp(&m_pid, "python3", &actions, nullptr, raw.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end so that the read below sees end of file if the child
        // exits without printing.
        close(out[1]);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        m_port = std::atoi(line.c_str());
    }
    ~FakeSubtitleService()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // Reaping the child after SIGTERM stops the service before its log folder is removed.
            waitpid(m_pid, nullptr, 0);
        }
        std::filesystem::remove_all(std::filesystem::path(m_log).parent_path());
    }
    FakeSubtitleService(const FakeSubtitleService&) = delete;
    FakeSubtitleService& operator=(const FakeSubtitleService&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // Every request so far, one JSON object per line.
    std::string Log() const
    {
        std::ifstream file(m_log);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Runs `login` on a worker while the service (started with "--hold-login", the file `release`)
    // holds the login, runs `whileHeld` meanwhile, then lets the login answer. True when `whileHeld`
    // ended while the login was still held.
    bool EndsWhileLoginIsHeld(const std::string& release, const std::function<void()>& login,
                              const std::function<void()>& whileHeld) const
    {
        std::thread worker(login);
        // Polls every 10 ms, for up to 20 seconds, until the log shows the login in either of its
        // two request forms.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Log().find("\"LogIn\"") == std::string::npos && Log().find("/login") == std::string::npos &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto call = std::async(std::launch::async, whileHeld);
        // whileHeld gets 10 seconds; the release file is written either way and both threads are
        // then waited on, so neither outlives the call.
        const bool ended = call.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        std::ofstream(release) << "go";
        call.wait();
        worker.join();
        return ended;
    }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    std::string m_log;
};

}  // namespace pelmora_test
