// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

struct AVFormatContext;
struct AVInputFormat;
struct AVPacket;
struct AVDictionary;

namespace MediaPlayer {

// One FFmpeg input. Every blocking call on it returns once Abort is set.
class Demuxer {
public:
    Demuxer(int seek_flags, int seek_by_bytes);
    virtual ~Demuxer();
    Demuxer(const Demuxer&) = delete;
    Demuxer& operator=(const Demuxer&) = delete;

    int OpenInput(const std::string& address, const AVInputFormat* format, AVDictionary** options);
    int FindStreamInfo(AVDictionary** stream_options);
    int FindBestStream(int media_type, int wanted, int related) const;
    int ReadPacket(AVPacket* packet);
    int PauseInput();
    int PlayInput();
    int SeekInput(int stream_index);
    int64_t RelativeTarget(double increment, double reference) const;
    int64_t AbsoluteTarget(int64_t time_us) const;
    // The input's start time that time targets are counted from (µs); 0 when it has none.
    int64_t TargetOrigin() const;
    void RequestSeek(int64_t position);
    bool IsRealtime() const;
    void CloseInput();

    void SetAbort(bool abort) { m_abort = abort; }
    bool Aborted() const { return m_abort; }
    const std::atomic<bool>* AbortFlag() const { return &m_abort; }
    bool Opened() const { return m_opened; }
    int SeekByBytes() const { return m_seek_by_bytes; }
    int64_t SeekPosition() const { return m_seek_position; }
    int SeekFlags() const { return m_seek_flags; }
    AVFormatContext* Context() const { return m_context; }
    std::string Address() const;
    // Taken by users of the subtitle-file input on different threads; the main input does not use it.
    std::mutex& Mutex() { return m_mutex; }

private:
    static int InterruptCallback(void* opaque);

    // guards the subtitle-file input between the read thread and track switching
    std::mutex m_mutex;
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_opened{false};
    std::atomic<int> m_seek_by_bytes;
    AVFormatContext* m_context = nullptr;  // owned
    std::atomic<int64_t> m_seek_position{0};
    std::atomic<int> m_seek_flags;
};

}  // namespace MediaPlayer
