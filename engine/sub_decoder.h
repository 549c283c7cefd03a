// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/bitmap_subtitle_index.h"
#include "engine/decoder.h"
#include "media/ass_context.h"

struct AVSubtitle;

namespace MediaPlayer {

// The subtitle decoder: a Decoder whose stream may also feed libass. Bitmap subtitles are drawn
// from its frame queue, text subtitles from the libass track its context holds.
//
// A text track of a local file is also read whole in the background, on an input of its own: once
// that is done, the libass track holds every line of the stream, so after a seek or a track switch
// the lines that began before the new position show at once. Until then the lines come as the
// subtitle thread decodes them. A bitmap track of a local file is indexed the same way (see
// BitmapSubtitleIndex).
class CSubDecoder : public Decoder {
public:
    CSubDecoder() = default;
    ~CSubDecoder() override;
    CSubDecoder(const CSubDecoder&) = delete;
    CSubDecoder& operator=(const CSubDecoder&) = delete;
    AssContext& Ass() { return m_ass; }
    BitmapSubtitleIndex& BitmapIndex() { return m_bitmap_index; }

    // Starts reading stream `stream_index` of the file at `path` in the background.
    void StartPreload(const std::string& path, int stream_index, const std::optional<std::string>& charset);
    // True once the libass track holds the whole stream.
    bool Preloaded() const { return m_preloaded; }
    // A line the subtitle thread decoded: handed to libass unless the whole stream is there already.
    void ProcessDecoded(const AVSubtitle& subtitle);

    // Seek flush: the packet queue and (unless the whole stream is loaded) the events of the libass
    // track go, the flush packet comes.
    void FlushForSeek() override;
    // Closing the stream: the background readings and the thread stop, decoder and libass objects are freed.
    void Close();

private:
    void StopPreload();
    void Preload(const std::string& path, int stream_index, const std::optional<std::string>& charset);

    AssContext m_ass;
    std::mutex m_events_mutex;  // the preload's hand-over of the events against the subtitle thread's lines
    std::atomic<bool> m_preloaded{false};
    std::atomic<bool> m_preload_abort{false};
    std::thread m_preload;
    BitmapSubtitleIndex m_bitmap_index;
};

}  // namespace MediaPlayer
