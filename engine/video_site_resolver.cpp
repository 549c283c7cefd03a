// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/video_site_resolver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include <re2/re2.h>

extern "C" {
#include <libavutil/log.h>
}

// Passed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace MediaPlayer {

namespace {

// Once more than 1 << 20 = 1 048 576 bytes have been read, the child is killed and the output
// discarded.
constexpr size_t kMaxOutput = 1 << 20;

// Runs argv[0] from PATH and collects its standard output; nothing on failure, abort or time-out.
std::optional<std::string> RunProgram(const std::vector<std::string>& args, int timeout_ms,
                                      const std::atomic<bool>* abort)
{
    int fds[2];
    // Both ends close on exec, so the child keeps only the write end, and only because it is
    // duplicated onto its standard output.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // Standard input comes from /dev/null, so the child cannot wait on input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Searches PATH for argv[0]. The argv pointers point into args, which outlives the call.
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end, or read would never see end of file after
    // the child exits.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string output;
    bool ok = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Polling for 50 ms at a time means abort, deadline and size are checked at least every 50
        // ms or so.
        if ((abort && *abort) || std::chrono::steady_clock::now() > deadline || output.size() > kMaxOutput) {
            ok = false;
            kill(pid, SIGKILL);
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        if (poll(&pfd, 1, 50) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        // Zero is end of file. It leaves ok true, so the exit status decides the result.
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // Reaps the child on every path, including after SIGKILL. A killed child is not WIFEXITED, so
    // it gives nothing.
    waitpid(pid, &status, 0);
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

}  // namespace

std::optional<std::string> MatchVideoSite(const std::string& address)
{
    // RE2 matches in time linear in the address: a long one from a playlist cannot exhaust the stack.
    static const RE2 pattern(
        R"((?:(?:https?:)?//)?(?:(?:www|m)\.)?(?:youtube\.com|youtu\.be)(?:/\w+\?v=|/embed/|/v/|/)?([\w-]+)\S*)", [] {
            RE2::Options options;
            options.set_encoding(RE2::Options::EncodingLatin1);
            options.set_case_sensitive(false);
            return options;
        }());
    std::string id;
    // The whole address must match, and the group captures the identifier. Example:
    // "youtu.be/abc_12-x?t=5" gives "abc_12-x", with the tail taken by \S*.
    if (!RE2::FullMatch(address, pattern, &id)) return std::nullopt;
    return id;
}

bool VideoSiteResolver::IsValidVideoId(const std::string& video_id)
{
    // Allows 1 to 64 letters, digits, '_' or '-'. The first may not be '-', so the identifier
    // cannot read as an option.
    if (video_id.empty() || video_id.size() > 64) return false;
    for (char c : video_id)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return video_id[0] != '-';
}

std::string VideoSiteResolver::FormatSelector(const VideoSitePreferences& prefs)
{
    // Example: audio_quality 128 gives "bestaudio[abr<=128]/bestaudio". The part after '/' is the
    // fallback when no stream meets the limit. highest_resolution overrides resolution.
    if (prefs.audio_only) return "bestaudio[abr<=" + std::to_string(prefs.audio_quality) + "]/bestaudio";
    if (prefs.highest_resolution) return "best";
    return "best[height<=" + std::to_string(prefs.resolution) + "]/best";
}

std::optional<ResolvedVideo> VideoSiteResolver::Resolve(const std::string& video_id, const VideoSitePreferences& prefs,
                                                        const std::atomic<bool>* abort) const
{
    if (!IsValidVideoId(video_id)) return std::nullopt;
    // The "--" ends option parsing before the page address.
    std::vector<std::string> args = {"yt-dlp",
                                     "--no-playlist",
                                     "--no-warnings",
                                     "--ignore-config",
                                     "-f",
                                     FormatSelector(prefs),
                                     "--print",
                                     "title",
                                     "--print",
                                     "urls",
                                     "--",
                                     "https://www.youtube.com/watch?v=" + video_id};
    auto output = RunProgram(args, timeout_ms, abort);
    if (!output) return std::nullopt;
    ResolvedVideo video;
    // The first line is the title and the second the address. With no newline the whole output is
    // the title and the address stays empty, so only output that is empty on both lines is
    // rejected.
    size_t eol = output->find('\n');
    video.title = output->substr(0, eol);
    if (eol != std::string::npos) {
        std::string rest = output->substr(eol + 1);
        video.address = rest.substr(0, rest.find('\n'));
    }
    if (video.title.empty() && video.address.empty()) return std::nullopt;
    av_log(nullptr, AV_LOG_VERBOSE, "video site: %s resolved\n", video_id.c_str());
    return video;
}

}  // namespace MediaPlayer
