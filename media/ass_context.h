// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/subtitle_style.h"

struct AVFormatContext;
struct ass_library;
struct ass_renderer;
struct ass_track;

namespace SDL {
class SDLSurface;
}

namespace MediaPlayer {

// The libass objects of one subtitle stream: library, renderer and the track that holds its events
// and styles. Every operation takes the lock and does nothing when a handle it needs is missing,
// so a stream whose libass set-up failed stays open and simply shows no text.
// One event of the track: what libass shows from `startMs` to `endMs`, its text with override tags.
struct AssEvent {
    int64_t startMs;
    int64_t endMs;
    std::string text;
};

class AssContext {
public:
    AssContext();
    virtual ~AssContext();
    AssContext(const AssContext&) = delete;
    AssContext& operator=(const AssContext&) = delete;

    // Creates library, renderer and track; loads the fonts attached to `fmt` (may be null).
    // Returns 0 or AVERROR(EINVAL).
    int InitLibass(const AVFormatContext* fmt);
    void FreeLibass();

    void SetShaper(int level);
    void ProcessCodecPrivate(const uint8_t* data, int size);
    // Forces the user's style on the track while the override switch is on; else -1.
    int ApplyStyle(const SubtitleStyle& style);
    // Events longer than kMaxEventBytes are cut there.
    void ProcessChunk(const char* text, int length, int64_t startMs, int64_t durationMs);
    static constexpr int kMaxEventBytes = 64 << 10;
    void SetFrameSize(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);
    void FlushEvents();

    // Renders the subtitles of `timeMs`. False without renderer or track, or when nothing shows.
    // When forced or when libass reports a change, `target` is remade width x height (packed
    // BGRA, alpha = coverage) and `*made` set; otherwise the caller keeps what it shows.
    bool RenderToSurface(SDL::SDLSurface& target, int64_t timeMs, int width, int height, bool force,
                         bool* made = nullptr);

    // Every event at the top centre, whatever its style says (the secondary subtitle's place).
    void ForceTopAlignment();
    void SetOverride(bool on);
    bool Override() const;
    bool HasTrack() const;
    int Shaper() const;
    // Number of events in the track (0 without one).
    int EventCount() const;
    // The events of the track in the order they came (none without one).
    std::vector<AssEvent> Events() const;

private:
    struct Handles;
    mutable std::mutex m_lock;  // guards m_handles, m_override and m_shaper
    std::unique_ptr<Handles> m_handles;
    bool m_override = false;
    int m_shaper = 0;
};

}  // namespace MediaPlayer
