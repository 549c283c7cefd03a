// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVPacket;

namespace MediaPlayer {

// The packets of one bitmap subtitle stream of a local file (PGS, DVB, DVD), read whole in the
// background on an input of its own and kept by time. A bitmap subtitle is drawn from the picture
// its display set decodes to, and a seek lands after the set that began before the target: the
// read thread hands the decoder the sets the index holds before where the input landed.
class BitmapSubtitleIndex {
public:
    struct PacketFree {
        void operator()(AVPacket* packet) const;
    };
    using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
    struct Packets {
        std::vector<PacketPtr> packets;  // in time order, new references
        int64_t last_us = INT64_MIN;     // time of the last one (µs)
    };

    BitmapSubtitleIndex() = default;
    ~BitmapSubtitleIndex();
    BitmapSubtitleIndex(const BitmapSubtitleIndex&) = delete;
    BitmapSubtitleIndex& operator=(const BitmapSubtitleIndex&) = delete;

    // Starts reading stream `stream_index` of `path`. When the packets were asked for before the
    // reading ended, `on_ready` is called on the reading thread once they are all there.
    void Start(const std::string& path, int stream_index, int codec_id, std::function<void()> on_ready);
    void Stop();
    // For showing the time `show_us`: the display sets that began at or before it (the last one, or
    // the last few for decoders that build on earlier sets) and every packet after them up to
    // `until_us`. Empty while the stream is still being read.
    Packets PacketsFor(int64_t show_us, int64_t until_us);

private:
    struct Entry {
        int64_t us;
        PacketPtr packet;
    };
    void Read(const std::string& path, int stream_index);

    std::function<void()> m_on_ready;
    std::atomic<bool> m_abort{false};
    std::thread m_thread;
    // guards the fields below between the reading thread, the read thread and track switching
    std::mutex m_mutex;
    int m_sets_back = 1;
    std::vector<Entry> m_entries;
    bool m_complete = false;
    bool m_missed = false;
};

}  // namespace MediaPlayer
