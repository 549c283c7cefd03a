// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

struct AVFormatContext;

namespace MediaPlayer {

enum TrackType { kTrackVideo = 0, kTrackAudio = 1, kTrackSubtitle = 3 };

// One selectable track: a stream of the main input or of an external subtitle file.
class CStreamList {
public:
    CStreamList() = default;
    CStreamList(int media_type, int stream_index);
    CStreamList(const CStreamList& other);
    CStreamList(CStreamList&& other) noexcept;
    CStreamList& operator=(const CStreamList& other);
    CStreamList& operator=(CStreamList&& other) noexcept;
    virtual ~CStreamList();

    // Number of existing entries of a media type (0, 1 or 3); describes the current engine's list.
    static int Count(int media_type);

    int stream_index = -1;
    int width = 0;
    int height = 0;
    int sample_rate = 0;
    int channels = 0;
    int pixel_format = -1;
    double frame_rate = 0;
    int media_type = -1;
    std::string language;      // the stream's "language" tag, unchanged
    std::string codec_name;    // decoder name, set when the track is opened
    std::string display_name;  // "Track 2 [English] [Stereo]"
    std::string title;         // the stream's "title" tag
    std::string
        file_path;  // external file (or a camera's microphone, "audio=Y") of the stream; empty for the main input

private:
    static void Adjust(int media_type, int delta);
    template <typename Other>
    void Assign(Other&& other);
};

// The engine's track list. Appended by the read thread (and the subtitle discovery), read by the UI
// thread: every access goes through the lock and readers get copies.
class TrackList {
public:
    // Appends one entry per video, audio and subtitle stream of the context.
    void AddTracks(AVFormatContext* context, const std::string& file_path, const std::string& track_word);
    void Append(const CStreamList& entry);
    // Drops the entries from position `size` on (the additions of a subtitle file that failed to open).
    void Truncate(int size);
    int Size() const;
    int CountOfType(int media_type) const;
    bool Get(int position, CStreamList* entry) const;
    std::vector<CStreamList> Snapshot() const;
    // Updates one entry in place (codec name, picture size, ... set at track opening).
    template <typename F>
    void Update(int position, F&& f)
    {
        std::lock_guard lock(m_mutex);
        if (position >= 0 && position < static_cast<int>(m_entries.size())) f(m_entries[position]);
    }
    // Position of the main-input entry of a stream index, -1 when none.
    int FindMainStream(int stream_index) const;

private:
    // guards m_entries
    mutable std::mutex m_mutex;
    std::vector<CStreamList> m_entries;
};

}  // namespace MediaPlayer
