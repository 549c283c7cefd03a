// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// Tags and duration of a media as the metadata scan stores them. Empty texts were not found.
struct MediaMetadata {
    std::string title, album, artist, genre, description;
    std::optional<int32_t> trackNumber;
    int64_t duration = 0;  // microseconds, 0 when the container does not tell
};

// Opens the location with libavformat and reads the stream information. `abort` is polled by
// FFmpeg's interrupt callback, so a slow network input gives up as soon as it is set. Returns a
// negative FFmpeg error code on failure (also for locations that are neither addresses nor
// regular files: a FIFO or a device would block in open()).
int ReadMediaMetadata(const std::string& location, const std::atomic<bool>& abort, MediaMetadata& out);
