// SPDX-License-Identifier: GPL-3.0-or-later
// The video decoder thread: decode, drop late pictures early, filter, queue for display.
#include <cmath>

#include "engine/pelmora_engine.h"
#include "media/filter_graph.h"
#include "media/sdl_renderer.h"
#include "media/video_filters.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

namespace MediaPlayer {

namespace {

const char* PixelFormatName(int format)
{
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
    // Unknown formats such as the starting value -2 log as "none".
    return name ? name : "none";
}

// Lets the unique_ptr free the frame on every return from VideoThread.
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

}  // namespace

int PelmoraEngine::QueuePicture(AVFrame* frame, double pts, double duration, int64_t pos, int serial)
{
    if (AccurateSeekVideo(frame, pts)) return 0;
    FrameQueue& queue = m_video_decoder.Frames();
    FFFrame* slot = queue.PeekWritable();
    // A null slot returns -1. VideoThread ends on that unless the packet serial changed meanwhile.
    if (!slot) return -1;
    // A picture decoded before the last seek never enters the queue.
    if (serial != m_video_decoder.Packets().Serial()) return 0;
    slot->uploaded = false;
    slot->width = frame->width;
    slot->height = frame->height;
    slot->format = frame->format;
    slot->pts = pts;
    slot->duration = duration;
    slot->position = pos;
    slot->serial = serial;
    // Moves the data into the slot and leaves the caller's frame blank, so the caller's later
    // av_frame_unref frees nothing that was queued.
    av_frame_move_ref(slot->frame, frame);
    if (m_frame_observer) m_frame_observer(kTrackVideo, serial, m_video_decoder.Packets().Serial(), pts, slot->frame);
    // Measured before Push, so the refresh timer is woken only when the queue goes from empty to
    // holding a picture.
    const bool was_empty = queue.Remaining() == 0;
    queue.Push();
    if (was_empty) WakeRefreshTimer();
    m_audio_start_hold = 0.0;
    return 0;
}

int PelmoraEngine::VideoThread()
{
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!frame) return AVERROR(ENOMEM);
    AVStream* stream = m_video_stream;
    AVRational time_base = stream->time_base;
    AVRational frame_rate = av_guess_frame_rate(m_main_input.Context(), stream, nullptr);
    // These starting values match no real frame, so the first decoded frame always builds the
    // filter graph.
    int last_width = 0, last_height = 0, last_format = -2, last_serial = -1, last_trc = -1;
    bool deinterlacing = false;
    FilterGraph graph;

    for (;;) {
        int got = m_video_decoder.DecodeFrame(frame.get(), nullptr);
        // A negative result ends the thread, while 0 means no frame yet and decoding is retried.
        if (got < 0) return -1;
        if (got == 0) continue;
        frame->sample_aspect_ratio = av_guess_sample_aspect_ratio(m_main_input.Context(), stream, frame.get());
        int serial = m_video_decoder.PacketSerial();

        int drop = m_options.frame_drop;
        // Drops a late frame before filtering. Example: time base 1/90000, pts 900000 is 10.0 s;
        // master 10.05 gives diff -0.05; with last filter delay 0.01 the test gives -0.06 < 0, so
        // the frame is dropped. This happens only within 10 s of the master clock, for the video
        // clock's serial, and while more packets wait.
        if ((drop > 0 || (drop && MasterSyncType() != 1)) && frame->pts != AV_NOPTS_VALUE) {
            double diff = av_q2d(time_base) * static_cast<double>(frame->pts) - MasterClock();
            if (!std::isnan(diff) && std::fabs(diff) < 10.0 && diff - m_last_filter_delay < 0 &&
                serial == m_video_clock.Serial() && m_video_decoder.Packets().Count() > 0) {
                ++m_stats.dropped;
                ++m_stats.dropped_early;
                av_frame_unref(frame.get());
                continue;
            }
        }

        {
            // The reconfigure flag and the filter settings are read under this mutex.
            std::lock_guard lock(m_video_filter_mutex);
            // The graph is rebuilt on any change of size, format, serial or transfer
            // characteristic, on request, or on a first interlaced frame in automatic mode.
            if (frame->width != last_width || frame->height != last_height || frame->format != last_format ||
                serial != last_serial || frame->color_trc != last_trc || m_video_reconfigure ||
                (!deinterlacing && m_deinterlace == DeinterlaceMode::kAuto && frame->interlaced_frame)) {
                m_video_reconfigure = false;
                av_log(nullptr, AV_LOG_DEBUG,
                       "Video frame changed from size:%dx%d format:%s serial:%d to size:%dx%d format:%s serial:%d\n",
                       last_width, last_height, PixelFormatName(last_format), last_serial, frame->width, frame->height,
                       PixelFormatName(frame->format), serial);
                if (!graph.Reset()) return AVERROR(ENOMEM);
                graph.Graph()->nb_threads = m_options.filter_threads;
                VideoFilterParams params;
                params.input = m_main_input.Context();
                params.stream = stream;
                params.renderer = &m_renderer->Info();
                params.autoRotate = m_options.auto_rotate;
                params.hasAudio = m_audio_stream != nullptr;
                params.speed = m_speed;
                params.effects = m_effects;
                params.contrast = m_contrast;
                params.brightness = m_brightness;
                params.saturation = m_saturation;
                const DeinterlaceMode deinterlace = m_deinterlace;
                params.deinterlace = deinterlace == DeinterlaceMode::kOn ||
                                     (deinterlace == DeinterlaceMode::kAuto && IsInterlaced(frame.get(), stream));
                params.deinterlaceAll = deinterlace == DeinterlaceMode::kOn;
                params.toneMap = m_tone_map;
                params.hdrPeakNits = HdrPeakNits(stream, frame.get());
                params.shownWidth = m_screen_width;
                params.shownHeight = m_screen_height;
                std::string chain = HardwareDownloadChain(*frame);
                int ret = ConfigureVideoFilters(m_video_decoder.Context(), graph,
                                                chain.empty() ? nullptr : chain.c_str(), frame.get(), params);
                // Posts kMsgEnded and ends the thread, since no picture can pass without a graph.
                if (ret < 0) {
                    av_log(nullptr, AV_LOG_ERROR, "Configuring video filter is failed!\n");
                    m_messages.Post(kMsgEnded, 0, 0);
                    return ret;
                }
                last_width = frame->width;
                last_height = frame->height;
                last_format = frame->format;
                last_serial = serial;
                last_trc = frame->color_trc;
                deinterlacing = params.deinterlace;
                // The sink's frame rate replaces the guessed one, because filters can change the
                // rate.
                frame_rate = graph.SinkFrameRate();
            }
        }

        int ret = graph.PushFrame(frame.get());
        if (ret < 0) return ret;
        for (;;) {
            // Filter delay is measured around each pull. A value above 1 s either way counts as 0,
            // so one stall does not cause a run of early drops.
            double before = Now();
            ret = graph.PullFrame(frame.get());
            if (ret < 0) {
                // End of file marks this serial finished. Any other negative result only leaves
                // the loop to decode more.
                if (ret == AVERROR_EOF) m_video_decoder.SetFinished(serial);
                break;
            }
            m_last_filter_delay = Now() - before;
            if (std::fabs(m_last_filter_delay) > 1.0) m_last_filter_delay = 0;
            AVRational out_tb = graph.SinkTimeBase();
            // Example: a frame rate of 30000/1001 gives 1001/30000 ≈ 0.0334 s. An unknown rate
            // gives 0.
            double duration = frame_rate.num && frame_rate.den ? av_q2d(AVRational{frame_rate.den, frame_rate.num}) : 0;
            double pts = frame->pts == AV_NOPTS_VALUE ? NAN : static_cast<double>(frame->pts) * av_q2d(out_tb);
            ret = QueuePicture(frame.get(), pts, duration, frame->pkt_pos, serial);
            av_frame_unref(frame.get());
            // The serial is checked before ret, so after a seek the stale frames stop and a failed
            // queue does not end the thread.
            if (m_video_decoder.Packets().Serial() != serial) break;
            if (ret < 0) return ret;
        }
    }
}

}  // namespace MediaPlayer
