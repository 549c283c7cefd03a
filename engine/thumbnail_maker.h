// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <SDL_render.h>

#include "engine/demuxer.h"
#include "media/filter_graph.h"
#include "media/hw_accel.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace MediaPlayer {

// Pictures of a file at chosen times, 480 pixels wide, from an input of its own (for the seek-bar
// preview). The decoder stays open between requests: a later time in the same group of pictures
// decodes on from the last picture instead of seeking again.
class ThumbnailMaker {
public:
    ThumbnailMaker();
    ThumbnailMaker(const ThumbnailMaker&) = delete;
    ThumbnailMaker& operator=(const ThumbnailMaker&) = delete;
    virtual ~ThumbnailMaker();

    // The renderer whose texture formats the pictures come out in; before Open.
    void SetRendererInfo(const SDL_RendererInfo& info) { m_renderer_info = info; }
    // False for live inputs (no duration), attached pictures and undecodable streams.
    bool Open(const std::string& path, int streamIndex);
    // The picture at `timeUs` from the input's start into Frame(); false when none comes.
    bool MakeThumbnail(int64_t timeUs);
    // Stops a running request at its next packet and every later one; any thread.
    void Abort();

    bool IsOpen() const { return m_open; }
    const AVFrame* Frame() const { return m_frame.get(); }
    // Frames decoded by the last request, and whether it sought or went on decoding.
    int LastDecodedCount() const { return m_decoded_frames; }
    bool LastSeeked() const { return m_seeked; }

    bool hardware = false;       // hardware decoding (mode auto), set before Open
    bool decode_forward = true;  // off: every request seeks
    int filter_threads = 0;

private:
    struct CodecDeleter {
        void operator()(AVCodecContext* c) const;
    };
    struct FrameDeleter {
        void operator()(AVFrame* f) const;
    };
    struct PacketDeleter {
        void operator()(AVPacket* p) const;
    };

    bool CanDecodeForward(int64_t target) const;
    bool Seek(int64_t timeUs);
    // Seeks again further before the time (1 s, then 2, 4, ...); false past the limit or the start.
    bool SeekEarlier(int64_t timeUs, int64_t& back);
    // 1 with the picture in m_frame, 0 to read on, 2 when the first picture after a seek is past the
    // time (left in m_decoded), negative to fail.
    int ReceiveFrames(int64_t target, bool& firstAfterSeek);
    int Filter(AVFrame* decoded);

    std::atomic<bool> m_abort{false};
    bool m_open = false;
    int m_stream_index = -1;
    AVStream* m_stream = nullptr;
    Demuxer m_demuxer{1, -1};
    HwAccelDevice m_hwaccel;
    std::unique_ptr<AVCodecContext, CodecDeleter> m_codec;
    std::unique_ptr<AVFrame, FrameDeleter> m_frame;    // the thumbnail
    std::unique_ptr<AVFrame, FrameDeleter> m_decoded;  // a decoded picture on its way
    std::unique_ptr<AVPacket, PacketDeleter> m_packet;
    FilterGraph m_graph;
    SDL_RendererInfo m_renderer_info{};
    int64_t m_frame_duration = 0;  // stream time base
    int64_t m_last_pts;            // last decoded picture (stream time base) while the decoder can go on
    bool m_continuable = false;    // the decoder holds the state after m_last_pts
    int m_decoded_frames = 0;
    bool m_seeked = false;
};

}  // namespace MediaPlayer
