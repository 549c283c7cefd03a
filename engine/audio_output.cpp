// SPDX-License-Identifier: GPL-3.0-or-later
// Audio path: device opening, the audio decoder thread and the SDL device callback.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <SDL.h>

#include "engine/pelmora_engine.h"
#include "media/audio_filters.h"
#include "media/filter_graph.h"
#include "media/sdl_init.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/time.h>
#include <libswresample/swresample.h>
}

namespace MediaPlayer {

namespace {

// Floor for the device buffer in samples, and in FillAudio the size in bytes of a silence block,
// rounded down to whole frames.
constexpr int kMinBufferSize = 512;
// The device buffer is sized so the callback runs no more often than this per second. At 48000 Hz,
// 48000 / 30 = 1600, which rounds up to 2048 samples, or about 23 callbacks a second.
constexpr int kMaxCallbacksPerSecond = 30;

// Gives the native bit mask of the library's default layout for a channel count. It gives 0 when
// that default is not in native order, and uninit frees whatever the default allocated.
uint64_t DefaultLayout(int channels)
{
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    av_channel_layout_uninit(&layout);
    return mask;
}

// A frame whose layout has no native mask, or no channels, is compared by the default mask for its
// channel count. That default can itself be 0.
uint64_t FrameLayout(const AVFrame* frame)
{
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE && frame->ch_layout.nb_channels > 0)
        return frame->ch_layout.u.mask;
    return DefaultLayout(frame->ch_layout.nb_channels);
}

// Text only for the debug log. A zero mask falls back to the default layout for the count, and
// longer descriptions are cut to the 64-byte buffer.
std::string LayoutName(uint64_t mask, int channels)
{
    AVChannelLayout layout{};
    if (mask)
        av_channel_layout_from_mask(&layout, mask);
    else
        av_channel_layout_default(&layout, channels);
    char text[64] = "";
    av_channel_layout_describe(&layout, text, sizeof text);
    av_channel_layout_uninit(&layout);
    return text;
}

// Deleter for unique_ptr; av_frame_free needs the pointer's address, so it frees through a local
// copy.
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// Carries only rate, sample format, channel count and mask into the filter setup; frame_size and
// bytes_per_sec are not used there.
AudioFormat ToAudioFormat(const AudioParams& p)
{
    AudioFormat format;
    format.sampleRate = p.freq;
    format.format = static_cast<AVSampleFormat>(p.fmt);
    format.channels = p.channels;
    format.channelLayout = p.channel_layout;
    return format;
}

}  // namespace

// Opens an SDL device close to the requested layout, channels and rate, and fills params with what
// was obtained. On success it stores the device in m_audio_device and returns SDL's buffer size in
// bytes; on any failure it returns -1 with no device kept open.
int PelmoraEngine::OpenAudioDevice(uint64_t wanted_layout, int wanted_channels, int wanted_rate, AudioParams* params)
{
    // The sound subsystem may still be starting beside the window and the input.
    if (SDL::WaitForAudio() != 0) {
        av_log(nullptr, AV_LOG_ERROR, "No sound: %s\n", SDL_GetError());
        return -1;
    }
    // Indexed by a channel count that failed, this gives the next count to try; 0 means this rate
    // has no counts left. Trace: 8 channels (capped at index 7) go 6, 4, 2, 1, then 0.
    static const int next_channels[] = {0, 0, 1, 6, 2, 6, 4, 6};
    // Ascending rates. The 0 at index 0 ends the search when a lower rate is needed and none is
    // left.
    static const int next_rates[] = {0, 44100, 48000, 96000, 192000};
    // The environment variable overrides both the channel count and the layout.
    if (const char* env = SDL_getenv("SDL_AUDIO_CHANNELS")) {
        wanted_channels = atoi(env);
        wanted_layout = DefaultLayout(wanted_channels);
    }
    // A missing mask, or one whose bit count disagrees with the channel count, is replaced by the
    // default for that count.
    if (!wanted_layout || av_popcount64(wanted_layout) != wanted_channels) {
        wanted_layout = DefaultLayout(wanted_channels);
        wanted_layout &= ~0x60000000ULL;  // AV_CH_LAYOUT_STEREO_DOWNMIX
    }
    // The count is taken back from the mask, so the two always agree. An unparsable variable or a
    // count with no native default makes it 0, and the check below rejects it.
    wanted_channels = av_popcount64(wanted_layout);
    if (wanted_rate <= 0 || wanted_channels <= 0) {
        av_log(nullptr, AV_LOG_ERROR, "Invalid sample rate or channel count!\n");
        return -1;
    }
    // Starts at the highest rate and steps down to the highest one strictly below the wanted rate,
    // which is the first fallback. Wanted 48000 stops at 44100; wanted 22050 reaches index 0, so
    // once channels run out the search ends.
    int rate_index = static_cast<int>(std::size(next_rates)) - 1;
    while (rate_index && next_rates[rate_index] >= wanted_rate) --rate_index;

    bool use_float = m_options.float_output;
    SDL_AudioSpec wanted{}, obtained{};
    wanted.freq = wanted_rate;
    wanted.channels = static_cast<Uint8>(wanted_channels);
    wanted.format = use_float ? AUDIO_F32SYS : AUDIO_S16SYS;
    wanted.silence = 0;
    // The smallest power of two above rate / 30, but never under kMinBufferSize. At 48000: 1600
    // gives 2048. At 8000: 266 gives 512.
    wanted.samples = static_cast<Uint16>(
        std::max(kMinBufferSize, 2 << av_log2(static_cast<unsigned>(wanted.freq / kMaxCallbacksPerSecond))));
    wanted.callback = &PelmoraEngine::AudioCallback;
    wanted.userdata = this;
    std::string name;
    // Only an index above 0 and inside SDL's device count selects a named device. Any other index
    // leaves the name empty, and SDL then picks its default device.
    int index = m_audio_device_index;
    if (index > 0 && index < SDL_GetNumAudioDevices(0)) {
        if (const char* n = SDL_GetAudioDeviceName(index, 0)) name = n;
    }
    SDL_AudioDeviceID device;
    // Each failed open first tries the next lower channel count at the same rate. When counts run
    // out, it restores the original count and tries the next lower rate. The mask is rebuilt from
    // the count on every retry.
    while (!(device = SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 0, &wanted, &obtained,
                                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE))) {
        av_log(nullptr, AV_LOG_WARNING, "SDL_OpenAudio (%d channels, %d Hz): %s\n", wanted.channels, wanted.freq,
               SDL_GetError());
        wanted.channels = static_cast<Uint8>(next_channels[std::min(7, static_cast<int>(wanted.channels))]);
        if (!wanted.channels) {
            // The post-decrement uses the rate found above, then moves the index down for the next
            // exhaustion.
            wanted.freq = next_rates[rate_index--];
            wanted.channels = static_cast<Uint8>(wanted_channels);
            if (!wanted.freq) {
                av_log(nullptr, AV_LOG_ERROR, "No more combinations to try, audio open failed\n");
                return -1;
            }
        }
        wanted_layout = DefaultLayout(wanted.channels);
    }
    // SDL may change rate and channel count (the flags allow it) but not the sample format. A
    // different format closes the device and fails.
    if (obtained.format != wanted.format) {
        av_log(nullptr, AV_LOG_ERROR, "SDL advised audio format %d is not supported!\n", obtained.format);
        SDL_CloseAudioDevice(device);
        return -1;
    }
    // If SDL changed the channel count, the mask follows the obtained count; a count with no
    // native default fails.
    if (obtained.channels != av_popcount64(wanted_layout)) {
        wanted_layout = DefaultLayout(obtained.channels);
        if (!wanted_layout) {
            av_log(nullptr, AV_LOG_ERROR, "SDL advised channel count %d is not supported!\n", obtained.channels);
            SDL_CloseAudioDevice(device);
            return -1;
        }
    }
    // frame_size is the bytes of one sample across all channels, and bytes_per_sec is one second
    // of that at the obtained rate. Stereo S16 at 48000 Hz gives 4 and 192000.
    params->fmt = use_float ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    params->freq = obtained.freq;
    params->channel_layout = wanted_layout;
    params->channels = obtained.channels;
    params->frame_size =
        av_samples_get_buffer_size(nullptr, params->channels, 1, static_cast<AVSampleFormat>(params->fmt), 1);
    params->bytes_per_sec = av_samples_get_buffer_size(nullptr, params->channels, params->freq,
                                                       static_cast<AVSampleFormat>(params->fmt), 1);
    if (params->bytes_per_sec <= 0 || params->frame_size <= 0) {
        av_log(nullptr, AV_LOG_ERROR, "av_samples_get_buffer_size failed\n");
        SDL_CloseAudioDevice(device);
        return -1;
    }
    m_audio_device = device;
    // SDL's buffer size in bytes; OpenAudioPath keeps it as m_audio_hw_buf_size for waits, sync
    // threshold and clock lag.
    return static_cast<int>(obtained.size);
}

// Learns the filter graph's output rate and layout, records them on the track at position, and
// opens the device for them. It then resets the play buffer and the drift-averaging state. Returns
// 0 or a negative error.
int PelmoraEngine::OpenAudioPath(AVCodecContext* context, int position)
{
    AudioParams source;
    source.freq = context->sample_rate;
    source.channels = context->ch_layout.nb_channels;
    // A layout not in native order, or a mask whose bit count differs from the channel count, is
    // stored as 0.
    source.channel_layout = context->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? context->ch_layout.u.mask : 0;
    if (source.channel_layout && av_popcount64(source.channel_layout) != source.channels) source.channel_layout = 0;
    source.fmt = context->sample_fmt;
    int rate, channels;
    uint64_t layout;
    {
        // Built once to learn what the graph puts out: that decides the device parameters.
        std::lock_guard lock(m_audio_filter_mutex);
        // The audio thread compares each frame against this source, under the same mutex; the
        // local graph is dropped when the block ends.
        m_audio_filter_src = source;
        FilterGraph graph;
        AudioFilterParams params;
        params.source = ToAudioFormat(source);
        params.threads = m_options.filter_threads;
        // Passes no chain text and no device format, so the sink reports the graph's own output.
        int ret = ConfigureAudioFilters(context, graph, nullptr, params);
        if (ret < 0) return ret;
        m_audio_reconfigure = false;
        rate = graph.SinkSampleRate();
        AVChannelLayout out{};
        graph.SinkChannelLayout(&out);
        channels = out.nb_channels;
        layout = out.order == AV_CHANNEL_ORDER_NATIVE ? out.u.mask : 0;
        av_channel_layout_uninit(&out);
    }
    // Stores the graph's channel count and rate on the stream entry at position.
    m_tracks.Update(position, [&](CStreamList& e) {
        e.channels = channels;
        e.sample_rate = rate;
    });
    int size = OpenAudioDevice(layout, channels, rate, &m_audio_target);
    if (size < 0) return size;
    m_audio_hw_buf_size = size;
    // The source starts equal to the device format, so frames already in that format play without
    // a resampler.
    m_audio_src = m_audio_target;
    m_audio_buf_size = 0;
    m_audio_buf_index = 0;
    // The averaging weight satisfies coef^20 = 0.01, about 0.794, so a difference weighs 1% after
    // 20 more have been added.
    m_audio_diff_avg_coef = exp(log(0.01) / 20);
    m_audio_diff_avg_count = 0;
    // The threshold is one device buffer in seconds, for example 8192 bytes at 192000 bytes per
    // second, about 0.043 s.
    m_audio_diff_threshold = static_cast<double>(size) / m_audio_target.bytes_per_sec;
    return 0;
}

// Releases the audio path in order: decoder thread, device, decoder, resampler, buffers and
// spectrum.
void PelmoraEngine::CloseAudioPath()
{
    // The abort comes before the wake: a paused callback only leaves WaitWhileSoundPaused when
    // unpaused, when a device lock is wanted, or when the packet queue reports aborted.
    m_audio_decoder.AbortThread();
    WakeSoundDevice();  // a paused callback returns, so that SDL can close the device
    if (m_audio_device) SDL_CloseAudioDevice(m_audio_device);
    m_audio_device = 0;
    m_audio_decoder.Destroy();
    swr_free(&m_swr);
    av_freep(&m_audio_buf1);
    m_audio_buf1_size = 0;
    // Cleared because it may point into the freed m_audio_buf1.
    m_audio_buf = nullptr;
    EndSpectrum();
}

// Decodes audio frames, rebuilds the filter graph whenever the input or the settings change, and
// queues the graph's output with media-time timestamps. It returns only on error, or when the loop
// condition sees another negative code.
int PelmoraEngine::AudioThread()
{
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!frame) return AVERROR(ENOMEM);
    int last_serial = -1;
    FilterGraph graph;
    // The tempo filter stamps its output in played time from its first input on; the queue keeps
    // media time, so that pictures follow a sped-up sound.
    double graph_start = NAN;
    // The tempo the current graph was built with; 1.0 when it has no speed chain.
    double graph_speed = 1.0;
    int ret = 0;
    do {
        int got = m_audio_decoder.DecodeFrame(frame.get(), nullptr);
        if (got < 0) return -1;
        // In a do-while, continue goes to the condition with the last ret, so the loop goes on.
        if (got == 0) continue;
        // A frame before the target of an accurate seek is dropped.
        if (AccurateSeekAudio(frame.get())) {
            av_frame_unref(frame.get());
            continue;
        }
        int serial = m_audio_decoder.PacketSerial();
        {
            std::lock_guard lock(m_audio_filter_mutex);
            const AudioParams& src = m_audio_filter_src;
            uint64_t layout = FrameLayout(frame.get());
            bool format_differs = src.fmt != frame->format;
            // With one channel, planar and packed formats hold the same bytes, so only the packed
            // forms are compared. For example, mono fltp against mono flt does not rebuild the
            // graph.
            if (format_differs && src.channels == 1 && frame->ch_layout.nb_channels == 1)
                format_differs = av_get_packed_sample_fmt(static_cast<AVSampleFormat>(src.fmt)) !=
                                 av_get_packed_sample_fmt(static_cast<AVSampleFormat>(frame->format));
            // Any change in channels, format, mask or rate, a new packet serial (after a seek), or
            // a pending reconfigure rebuilds the graph.
            if (src.channels != frame->ch_layout.nb_channels || format_differs || src.channel_layout != layout ||
                src.freq != frame->sample_rate || last_serial != serial || m_audio_reconfigure) {
                m_audio_reconfigure = false;
                av_log(nullptr, AV_LOG_DEBUG,
                       "Audio frame changed from rate:%d ch:%d fmt:%s layout:%s serial:%d to rate:%d ch:%d fmt:%s "
                       "layout:%s serial:%d\n",
                       src.freq, src.channels, av_get_sample_fmt_name(static_cast<AVSampleFormat>(src.fmt)),
                       LayoutName(src.channel_layout, src.channels).c_str(), last_serial, frame->sample_rate,
                       frame->ch_layout.nb_channels, av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format)),
                       LayoutName(layout, frame->ch_layout.nb_channels).c_str(), serial);
                // The new source is stored under the mutex OpenAudioPath also writes it under, so
                // later frames compare against it.
                m_audio_filter_src.fmt = frame->format;
                m_audio_filter_src.channels = frame->ch_layout.nb_channels;
                m_audio_filter_src.channel_layout = layout;
                m_audio_filter_src.freq = frame->sample_rate;
                last_serial = serial;
                AudioFilterParams params;
                params.source = ToAudioFormat(m_audio_filter_src);
                // The device format is forced on the graph's output, so its frames match what the
                // device was opened with.
                params.device = ToAudioFormat(m_audio_target);
                params.forceOutputFormat = true;
                params.threads = m_options.filter_threads;
                const std::string speed_chain = AudioSpeedChain(m_speed);
                // The speed is read once: graph_speed keeps the tempo this graph was built with,
                // even if m_speed changes later.
                graph_speed = speed_chain.empty() ? 1.0 : m_speed.load();
                const std::string chain = JoinChains(m_normalize_volume ? kNormalizeChain : "", speed_chain);
                // A new graph starts its played time afresh, so the next timestamped frame anchors
                // it.
                graph_start = NAN;
                ret = ConfigureAudioFilters(m_audio_decoder.Context(), graph, chain.empty() ? nullptr : chain.c_str(),
                                            params);
                if (ret < 0) return ret;
            }
        }
        // The anchor is in seconds, taking the first input pts as a count of samples at the
        // frame's rate.
        if (std::isnan(graph_start) && frame->pts != AV_NOPTS_VALUE)
            graph_start = static_cast<double>(frame->pts) / frame->sample_rate;
        if ((ret = graph.PushFrame(frame.get())) < 0) return ret;
        // Drains every frame the graph has. EAGAIN (more input needed) and EOF end the drain but
        // keep the outer loop running.
        while ((ret = graph.PullFrame(frame.get())) >= 0) {
            FFFrame* slot = m_audio_decoder.Frames().PeekWritable();
            // A null slot ends the thread with -1.
            if (!slot) return -1;
            // Audio decoded before the last seek never enters the queue.
            if (serial == m_audio_decoder.Packets().Serial()) {
                AVRational tb = graph.SinkTimeBase();
                double played = frame->pts == AV_NOPTS_VALUE ? NAN : static_cast<double>(frame->pts) * av_q2d(tb);
                // The graph's output is in played time since graph_start, so media time is start
                // plus elapsed times speed. Speed 2, start 10 s, output at 13 s: 10 + 3 × 2 = 16
                // s.
                slot->pts = graph_speed == 1.0 ? played : graph_start + (played - graph_start) * graph_speed;
                slot->position = frame->pkt_pos;
                slot->serial = serial;
                // media time the frame covers
                slot->duration = static_cast<double>(frame->nb_samples) / frame->sample_rate * graph_speed;
                // The reference moves into the slot, which leaves frame empty for the next pull;
                // the observer sees the queued frame.
                av_frame_move_ref(slot->frame, frame.get());
                if (m_frame_observer)
                    m_frame_observer(kTrackAudio, serial, m_audio_decoder.Packets().Serial(), slot->pts, slot->frame);
                m_audio_decoder.Frames().Push();
            }
            av_frame_unref(frame.get());
            // A seek during the drain stops pulling; the next frame's new serial rebuilds the
            // graph.
            if (m_audio_decoder.Packets().Serial() != serial) break;
        }
        // EOF marks this serial finished, but the loop goes on, so packets queued after a seek are
        // decoded.
        if (ret == AVERROR_EOF) m_audio_decoder.SetFinished(serial);
    } while (ret >= 0 || ret == AVERROR(EAGAIN) || ret == AVERROR_EOF);
    return ret;
}

// Sound that starts before the first picture leaves the video behind, and the refresh catches up by
// dropping pictures: until a picture is queued (or the hold times out) the device plays silence and
// the audio clock stays unset.
bool PelmoraEngine::AudioStartHeld()
{
    // An absolute Now() deadline; 0 means no hold. Once the deadline passes, the hold is cleared,
    // so later calls return at once.
    const double until = m_audio_start_hold;
    if (until == 0.0) return false;
    if (Now() < until) return true;
    av_log(nullptr, AV_LOG_VERBOSE, "No picture in time, audio starts alone\n");
    m_audio_start_hold = 0.0;
    return false;
}

// Puts the next chunk of device-format sound in m_audio_buf and returns its size in bytes. It also
// sets the values FillAudio uses for the audio clock. A negative return means the callback plays
// silence.
int PelmoraEngine::NextAudioData()
{
    if (m_paused || AudioStartHeld()) return -1;
    FrameQueue& queue = m_audio_decoder.Frames();
    // Waits in 1 ms steps until half a device buffer has passed since the callback began, for
    // example 21 ms for 8192 bytes at 192000 bytes per second. After that it plays silence so the
    // device is not starved.
    while (queue.Remaining() == 0) {
        double waited_us = static_cast<double>(av_gettime_relative() - m_audio_callback_time);
        if (waited_us > static_cast<double>(m_audio_hw_buf_size) * 1000000.0 / m_audio_target.bytes_per_sec / 2)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FFFrame* slot;
    // Frames from older serials (decoded before the last seek) are read past and skipped.
    do {
        slot = queue.PeekReadable();
        if (!slot) return -1;
        queue.Next();
    } while (slot->serial != m_audio_decoder.Packets().Serial());
    AVFrame* frame = slot->frame;
    int channels = frame->ch_layout.nb_channels;
    int data_size =
        av_samples_get_buffer_size(nullptr, channels, frame->nb_samples, static_cast<AVSampleFormat>(frame->format), 1);
    uint64_t decoded_layout = FrameLayout(frame);
    int wanted = WantedSampleCount(frame->nb_samples, frame->sample_rate);

    // A new resampler is built when the frame's format, mask or rate differs from the last source,
    // or when the sample count must change and no resampler exists. The direct path cannot stretch
    // sound.
    if (frame->format != m_audio_src.fmt || decoded_layout != m_audio_src.channel_layout ||
        frame->sample_rate != m_audio_src.freq || (wanted != frame->nb_samples && !m_swr)) {
        swr_free(&m_swr);
        AVChannelLayout out_layout{}, in_layout{};
        av_channel_layout_from_mask(&out_layout, m_audio_target.channel_layout);
        av_channel_layout_from_mask(&in_layout, decoded_layout);
        int ret = swr_alloc_set_opts2(&m_swr, &out_layout, static_cast<AVSampleFormat>(m_audio_target.fmt),
                                      m_audio_target.freq, &in_layout, static_cast<AVSampleFormat>(frame->format),
                                      frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&out_layout);
        av_channel_layout_uninit(&in_layout);
        if (ret < 0 || !m_swr || swr_init(m_swr) < 0) {
            av_log(
                nullptr, AV_LOG_ERROR,
                "Cannot create sample rate converter for conversion of %d Hz %s %d channels to %d Hz %s %d channels!\n",
                frame->sample_rate, av_get_sample_fmt_name(static_cast<AVSampleFormat>(frame->format)), channels,
                m_audio_target.freq, av_get_sample_fmt_name(static_cast<AVSampleFormat>(m_audio_target.fmt)),
                m_audio_target.channels);
            swr_free(&m_swr);
            return -1;
        }
        // The source is recorded only after a successful init, so a failure retries on the next
        // frame.
        m_audio_src.channel_layout = decoded_layout;
        m_audio_src.channels = channels;
        m_audio_src.freq = frame->sample_rate;
        m_audio_src.fmt = frame->format;
    }

    int resampled_size;
    if (m_swr) {
        const uint8_t** in = const_cast<const uint8_t**>(frame->extended_data);
        // The wanted count scaled to the device rate, plus 256 spare samples. 1024 samples from
        // 44100 to 48000 Hz: 1114 + 256 = 1370.
        int out_count = static_cast<int>(static_cast<int64_t>(wanted) * m_audio_target.freq / frame->sample_rate + 256);
        int out_size = av_samples_get_buffer_size(nullptr, m_audio_target.channels, out_count,
                                                  static_cast<AVSampleFormat>(m_audio_target.fmt), 0);
        if (out_size < 0) {
            av_log(nullptr, AV_LOG_ERROR, "av_samples_get_buffer_size() failed\n");
            return -1;
        }
        // The sample difference and the span to spread it over, both in device samples. Wanted
        // 1030 against 1024 at 44100 to 48000 Hz gives 6 over 1121.
        if (wanted != frame->nb_samples &&
            swr_set_compensation(m_swr, (wanted - frame->nb_samples) * m_audio_target.freq / frame->sample_rate,
                                 wanted * m_audio_target.freq / frame->sample_rate) < 0) {
            av_log(nullptr, AV_LOG_ERROR, "swr_set_compensation() failed\n");
            return -1;
        }
        av_fast_malloc(&m_audio_buf1, &m_audio_buf1_size, static_cast<size_t>(out_size));
        if (!m_audio_buf1) return AVERROR(ENOMEM);
        int converted = swr_convert(m_swr, &m_audio_buf1, out_count, in, frame->nb_samples);
        if (converted < 0) {
            av_log(nullptr, AV_LOG_ERROR, "swr_convert() failed\n");
            return -1;
        }
        // A full output may leave samples inside the resampler. Re-initialising drops them, and if
        // that fails the resampler is freed.
        if (converted == out_count) {
            av_log(nullptr, AV_LOG_WARNING, "audio buffer is probably too small\n");
            if (swr_init(m_swr) < 0) swr_free(&m_swr);
        }
        m_audio_buf = m_audio_buf1;
        // Bytes = samples × channels × bytes per sample; 1114 stereo S16 samples make 4456.
        resampled_size = converted * m_audio_target.channels *
                         av_get_bytes_per_sample(static_cast<AVSampleFormat>(m_audio_target.fmt));
    } else {
        // Without a resampler the frame already matches the device's format, mask and rate, so its
        // first plane is played in place.
        m_audio_buf = frame->data[0];
        resampled_size = data_size;
    }
    // The clock is set to the end of this frame in media time; a frame with no pts leaves it NaN,
    // and FillAudio then does not update the clock.
    m_audio_clock_value = std::isnan(slot->pts) ? NAN : slot->pts + slot->duration;
    // Media seconds per played second: 0.04267 s × 48000 / 1024 samples = 2.0 at double speed. A
    // frame with no samples gives 1.0 rather than dividing by zero.
    m_audio_clock_speed = frame->nb_samples ? slot->duration * frame->sample_rate / frame->nb_samples : 1.0;
    m_audio_clock_serial = slot->serial;
    return resampled_size;
}

// SDL calls this static entry with the userdata set in OpenAudioDevice; a null pointer just plays
// silence.
void PelmoraEngine::AudioCallback(void* opaque, uint8_t* stream, int length)
{
    auto* self = static_cast<PelmoraEngine*>(opaque);
    if (!self) {
        memset(stream, 0, static_cast<size_t>(length));
        return;
    }
    self->FillAudio(stream, length);
}

// Volumes above 128 are applied here with saturation: SDL's mixer wraps loud 16-bit samples.
void PelmoraEngine::MixInto(uint8_t* stream, const uint8_t* data, int k)
{
    // Up to 128, SDL's mixer scales the sound. SDL adds into the stream, so FillAudio zeroes it
    // first.
    int volume = m_volume;
    if (volume <= 128) {
        SDL_MixAudioFormat(stream, data, m_options.float_output ? AUDIO_F32SYS : AUDIO_S16SYS, static_cast<Uint32>(k),
                           volume);
        return;
    }
    // Volume 192 gives gain 1.5: an S16 sample of 30000 becomes 45000 and is clamped to 32767.
    // Floats clamp to ±1.
    double gain = volume / 128.0;
    if (m_options.float_output) {
        auto* out = reinterpret_cast<float*>(stream);
        const auto* in = reinterpret_cast<const float*>(data);
        for (int i = 0; i < k / 4; ++i) out[i] = std::clamp(static_cast<float>(in[i] * gain), -1.0f, 1.0f);
    } else {
        auto* out = reinterpret_cast<int16_t*>(stream);
        const auto* in = reinterpret_cast<const int16_t*>(data);
        for (int i = 0; i < k / 2; ++i)
            out[i] = static_cast<int16_t>(std::clamp(static_cast<int>(in[i] * gain), -32768, 32767));
    }
}

// Fills length bytes for SDL from decoded chunks, or from silence blocks when none is ready. It
// then sets the audio clock to what the listener hears now.
void PelmoraEngine::FillAudio(uint8_t* stream, int length)
{
    WaitWhileSoundPaused();
    // Taken before filling: NextAudioData limits its wait from this time, and the clock is stamped
    // with it.
    m_audio_callback_time = av_gettime_relative();
    bool sounded = false;  // some of this callback's bytes were decoded sound, not the silence of a hold
    while (length > 0) {
        if (m_audio_buf_index >= m_audio_buf_size) {
            int size = NextAudioData();
            if (size < 0) {
                m_audio_buf = nullptr;
                // Silence is kMinBufferSize bytes rounded down to whole frames, so the index stays
                // frame aligned. Six float channels (24 bytes a frame) give 504.
                m_audio_buf_size = kMinBufferSize / m_audio_target.frame_size * m_audio_target.frame_size;
            } else {
                // Only waves and spectrum read the ring: plain sound does no copy for it.
                if (m_show_mode == 1 || m_show_mode == 2) UpdateSampleRing(m_audio_buf, size);
                m_audio_buf_size = size;
                // Counts seconds of decoded sound handed to the device.
                m_stats.audio_played = m_stats.audio_played + static_cast<double>(size) / m_audio_target.bytes_per_sec;
            }
            m_audio_buf_index = 0;
        }
        int k = std::min(length, m_audio_buf_size - m_audio_buf_index);
        sounded = sounded || m_audio_buf != nullptr;
        bool mute = m_mute;
        // Only unmuted sound at volume 128 is copied as is; anything else zeroes the stream first,
        // then mixes unless muted.
        if (!mute && m_audio_buf && m_volume == 128) {
            memcpy(stream, m_audio_buf + m_audio_buf_index, static_cast<size_t>(k));
        } else {
            memset(stream, 0, static_cast<size_t>(k));
            if (!mute && m_audio_buf) MixInto(stream, m_audio_buf + m_audio_buf_index, k);
        }
        if (m_mix_observer) m_mix_observer(stream, k);
        length -= k;
        stream += k;
        m_audio_buf_index += k;
    }
    // Bytes of the current chunk not yet given to SDL.
    m_audio_write_buf_size = m_audio_buf_size - m_audio_buf_index;
    if (!std::isnan(m_audio_clock_value)) {
        // At another tempo the clock runs at that rate, and buffered sound stands for more media time.
        if (m_audio_clock.Speed() != m_audio_clock_speed) m_audio_clock.SetClockSpeed(m_audio_clock_speed);
        // Two device buffers plus the unsent rest of the chunk are counted as not yet heard.
        // Scaled by the clock speed and taken off the chunk's end time, this gives the media time
        // playing now. For example, (2 × 8192 + 1000) / 192000 = 0.09 s.
        double buffered =
            static_cast<double>(2 * m_audio_hw_buf_size + m_audio_write_buf_size) / m_audio_target.bytes_per_sec;
        // A delayed sound stands for a later picture: the clock runs ahead by the delay.
        const double delay = static_cast<double>(m_audio_delay_ms) / 1000.0;
        // Stamped with the callback time, not Now(), so the clock runs on from when this data was
        // asked for.
        m_audio_clock.SetAt(m_audio_clock_value - buffered * m_audio_clock_speed + delay, m_audio_clock_serial,
                            static_cast<double>(m_audio_callback_time) / 1000000.0);
        // The external clock follows the audio clock only when it is unset or more than 10 s away.
        m_external_clock.SyncTo(m_audio_clock);
        // Counts, up to 2, the callbacks that set the clock while real sound played; callbacks of
        // silence alone do not count.
        if (sounded && m_sound_clock_sets < 2) ++m_sound_clock_sets;
    }
}

// SDL keeps calling for sound while paused and plays the silence it gets: the device would wake the
// process every buffer. Paused, the callback waits here instead (SDL's device lock held) until
// resume, the close of the path, or someone who needs that lock (WakeSoundDevice, SoundDeviceLock).
void PelmoraEngine::WaitWhileSoundPaused()
{
    std::unique_lock lock(m_sound_pause_mutex);
    m_sound_pause.wait(lock,
                       [this] { return !m_paused || m_sound_lock_wanted > 0 || m_audio_decoder.Packets().Aborted(); });
}

// Taking and releasing the mutex before notifying means a callback that has just checked the
// predicate is already waiting, so the wake is not lost.
void PelmoraEngine::WakeSoundDevice()
{
    {
        std::lock_guard lock(m_sound_pause_mutex);
    }
    m_sound_pause.notify_all();
}

// Raises the wanted count and wakes the callback, so a paused callback leaves its wait and
// releases SDL's device lock. Without that, SDL_LockAudioDevice would wait for the whole pause.
// The count allows several locks at once.
PelmoraEngine::SoundDeviceLock::SoundDeviceLock(PelmoraEngine& engine)
    : m_engine(engine), m_device(engine.m_audio_device)
{
    {
        std::lock_guard lock(m_engine.m_sound_pause_mutex);
        ++m_engine.m_sound_lock_wanted;
    }
    m_engine.m_sound_pause.notify_all();
    SDL_LockAudioDevice(m_device);
}

// Unlocks the device before lowering the count; with the count back at 0, a paused callback waits
// again on its next call.
PelmoraEngine::SoundDeviceLock::~SoundDeviceLock()
{
    SDL_UnlockAudioDevice(m_device);
    std::lock_guard lock(m_engine.m_sound_pause_mutex);
    --m_engine.m_sound_lock_wanted;
}

// Copies played samples into the 16-bit ring read for waves and spectrum, wrapping at
// kSampleRingSize. A float of 0.5 becomes 16383; values outside ±1 are stored as 0.
void PelmoraEngine::UpdateSampleRing(const uint8_t* data, int n)
{
    int index = m_sample_ring_index;
    if (m_options.float_output) {
        const auto* in = reinterpret_cast<const float*>(data);
        for (int i = 0; i < n / 4; ++i) {
            float f = in[i];
            m_sample_ring[index] = (f < -1.0f || f > 1.0f) ? 0 : static_cast<int16_t>(f * 32767);
            if (++index == kSampleRingSize) index = 0;
        }
    } else {
        const auto* in = reinterpret_cast<const int16_t*>(data);
        for (int i = 0; i < n / 2; ++i) {
            m_sample_ring[index] = in[i];
            if (++index == kSampleRingSize) index = 0;
        }
    }
    m_sample_ring_index = index;
}

}  // namespace MediaPlayer
