// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <optional>
#include <string>

namespace MediaPlayer {

struct VideoSitePreferences {
    bool audio_only = false;
    bool highest_resolution = true;
    int resolution = 720;
    int audio_quality = 128;
};

struct ResolvedVideo {
    std::string title;
    std::string address;  // empty when the resolver found the video but no playable stream
};

// The video identifier of a video-site page address, when the address is one.
std::optional<std::string> MatchVideoSite(const std::string& address);

// Turns a video identifier into a stream address with the external "yt-dlp" program when it is
// installed. The program runs from an argument list (no shell) and is killed on abort or time-out.
class VideoSiteResolver {
public:
    virtual ~VideoSiteResolver() = default;

    // Nothing when the identifier is invalid, the program is missing or fails.
    virtual std::optional<ResolvedVideo> Resolve(const std::string& video_id, const VideoSitePreferences& prefs,
                                                 const std::atomic<bool>* abort) const;

    static bool IsValidVideoId(const std::string& video_id);
    static std::string FormatSelector(const VideoSitePreferences& prefs);

    int timeout_ms = 30000;
};

}  // namespace MediaPlayer
