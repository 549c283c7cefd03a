// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engine's own state and threads; outside engine/ only tests that look inside include it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <SDL_render.h>

#include "engine/audio_params.h"
#include "engine/av_clock.h"
#include "engine/decoder.h"
#include "engine/demuxer.h"
#include "engine/display_geometry.h"
#include "engine/input_kind.h"
#include "engine/message_queue.h"
#include "engine/pelmora.h"
#include "engine/pelmora_options.h"
#include "engine/recorder.h"
#include "engine/stream_list.h"
#include "engine/sub_decoder.h"
#include "engine/subtitle_search.h"
#include "engine/video_site_resolver.h"
#include "media/pixel_format_table.h"
#include "media/sdl_renderer.h"
#include "media/sdl_surface.h"
#include "media/sdl_texture.h"
#include "media/subtitle_style.h"

struct AVCodecContext;
struct AVDictionary;
struct AVFrame;
struct AVInputFormat;
struct AVPacket;
struct AVStream;
struct SDL_Window;
struct SwrContext;

namespace MediaPlayer {

class SpectrumDisplay;

// The engine behind the public interface.
class PelmoraEngine final : public Pelmora {
public:
    static constexpr int kSampleRingSize = 0x80000;

    PelmoraEngine(SDL_Window* window, const char* render_driver);
    ~PelmoraEngine() override;
    PelmoraEngine(const PelmoraEngine&) = delete;
    PelmoraEngine& operator=(const PelmoraEngine&) = delete;

    // --- Options and input (between construction and StartMessageLoop) ---
    void SetOptions(const PelmoraOptions& options) override;
    const PelmoraOptions& Options() const override { return m_options; }
    void SetInput(const std::string& input) override;
    bool StartMessageLoop(MessageLoop callback) override;
    bool Open() override;
    // The close procedure: runs once (the destructor calls it too).
    void Close() override;

    // --- Commands (user-interface thread) ---
    void TogglePause() override;
    bool StepFrame() override;
    void SeekRelative(double increment, double position = kNoPosition) override;
    void SeekTo(int64_t target_us) override;
    bool CanSeek() const override;
    void SeekChapter(double increment, int step) override;
    bool SwitchTrack(int media_type, int position) override;
    void CloseTrack(int media_type) override;
    void SetSpeed(float speed) override;
    void SetVolume(int volume) override { m_volume = volume; }
    void SetMute(bool mute) override { m_mute = mute; }
    void SetAudioDevice(int index) override { m_audio_device_index = index; }
    void SetEffects(bool on) override;
    bool Effects() const override { return m_effects; }
    void SetContrast(double value) override { m_contrast = value; }
    void SetBrightness(double value) override { m_brightness = value; }
    void SetSaturation(double value) override { m_saturation = value; }
    void SetVisualMode(int mode) override;
    void SetShowMode(int mode) override
    {
        m_show_mode = mode;
        WakeRefreshTimer();
    }
    void SetSubtitleDelay(int64_t delay_ms) override;
    void SetSubtitleOffset(int pixels) override { m_options.subtitle_offset = pixels; }
    void SetAspectMode(int mode) override;
    void SetFlip(int flip) override;
    void SetScaleQuality(int quality) override;
    void SetAccurateSeek(bool on) override { m_accurate_seek = on; }
    void SetSubtitleCharset(bool detect, const std::string& charset) override;
    void SetZoom(float zoom) override;
    // ===== Playback features (engine/playback_features.cpp) =====
    void SetAbLoop(double start, double end) override;
    double AbLoopStart() const override { return m_ab_loop_start; }
    double AbLoopEnd() const override { return m_ab_loop_end; }
    void SetAudioDelay(int64_t delay_ms) override;
    int64_t AudioDelay() const override { return m_audio_delay_ms; }
    void SetDeinterlace(DeinterlaceMode mode) override;
    DeinterlaceMode Deinterlace() const override { return m_deinterlace; }
    void SetNormalizeVolume(bool on) override;
    bool NormalizeVolume() const override { return m_normalize_volume; }
    void SetToneMapping(bool on) override;
    bool ToneMapping() const override { return m_tone_map; }
    // ===== end of playback features block =====
    // Posts a message without arguments (the subtitle search's 106).
    void Notify(int what) { m_messages.Post(what); }
    bool RefreshVideo() override;
    int RequestRedraw() override;
    double Position() const override;
    bool HasAttachedPicture() const override;
    int Volume() const override { return m_volume; }
    bool Muted() const override { return m_mute; }
    float Speed() const override { return m_speed; }
    // Seconds from the input's start of the last time seek asked for; NaN before any or when seeking by bytes.
    double PendingSeekTarget() const override;

    // --- Readable state ---
    int State() const override { return m_state.load(); }
    MessageQueue& Messages() override { return m_messages; }
    std::string InputAddress() const override;
    std::string Title() const override;
    InputKind Kind() const override { return m_input.kind; }
    int64_t Duration() const override { return m_duration; }
    int64_t DurationSeconds() const { return m_duration_seconds; }
    const TrackList& Tracks() const override { return m_tracks; }
    int CurrentTrack(int media_type) const override;
    int VideoStreamIndex() const override { return m_video_stream_index; }
    int AudioStreamIndex() const override { return m_audio_stream_index; }
    int SubtitleStreamIndex() const { return m_subtitle_stream_index; }
    int64_t SubtitleDelay() const override { return m_subtitle_delay; }
    bool DisplayDisabled() const override { return m_options.display_disabled; }
    AVFormatContext* FormatContext() const override { return m_main_input.Context(); }
    std::shared_ptr<const InputOverview> Overview() const override;
    int HwAccelMode() const { return m_options.hwaccel_mode; }
    PlaybackStats& Stats() override { return m_stats; }
    const AudioParams& DeviceParams() const override { return m_audio_target; }

    // --- Clocks and synchronisation ---
    int MasterSyncType() const override;
    double MasterClock() const;
    double TargetDelay(double delay) const;
    AVClock& AudioClock() override { return m_audio_clock; }
    AVClock& VideoClock() override { return m_video_clock; }
    AVClock& ExternalClock() { return m_external_clock; }
    bool Paused() const override { return m_paused; }

    // Test and tool hook: sees every block of device samples after volume and mute.
    void SetMixObserver(std::function<void(const uint8_t*, int)> observer) override
    {
        m_mix_observer = std::move(observer);
    }
    // Test hook: called by the decoder threads for every frame that enters a frame queue
    // (media type, frame serial, serial of its packet queue at that moment, pts in seconds, the frame).
    using FrameObserver = std::function<void(int, int, int, double, const AVFrame*)>;
    void SetFrameObserver(FrameObserver observer) override { m_frame_observer = std::move(observer); }
    // Copies the last `count` samples of the visualisation ring (oldest first).
    std::vector<int16_t> RecentSamples(int count) const override;
    int SampleRingIndex() const override { return m_sample_ring_index; }
    // Magnitudes of the spectrum of the recent samples of one channel (bins of rate / (2 * bins)).
    std::vector<float> SpectrumOf(int channel, int bits) const override;

    Decoder& VideoDecoder() override { return m_video_decoder; }
    Decoder& AudioDecoder() { return m_audio_decoder; }
    CSubDecoder& SubtitleDecoder() override { return m_subtitle_decoder; }

    // ===== Subtitles (engine/sub_decoder_external.cpp, engine/subtitle_search_engine.cpp) =====
    // Opens a subtitle file as the subtitle track; position -1 appends its streams to the track list,
    // stream_number -1 takes its best subtitle stream. Returns 0 or a negative FFmpeg error.
    int OpenExternalSubtitle(const std::string& path, int position, int stream_number) override;
    void SetSubtitleStyle(const SubtitleStyle& style) override;
    SubtitleStyle CurrentSubtitleStyle() const;
    double MainStartTime() const;
    // On message 106, on the user-interface thread: appends the files the search found to the track
    // list and opens the one it chose. True when a file was opened.
    bool ApplySubtitleSearch() override;
    // engine/secondary_subtitle.cpp
    int SetSecondarySubtitle(int position) override;
    int SecondarySubtitle() const override { return m_secondary_position; }
    // ===== end of subtitles block =====

    // ===== Recording and snapshots (engine/recording.cpp, engine/snapshot_picture.cpp) =====
    // Stops a recording that runs, then records the streams being played into a new file in `folder`.
    bool StartRecording(const std::string& folder) override;
    double RecordingPosition() const;
    // Set by a track switch: its seek only picks up reading where playback is (see Recorder::Discontinuity).
    std::atomic<bool> m_seek_for_switch{false};
    void StopRecording() override;
    bool IsRecording() const override { return m_recorder.Recording(); }
    const Recorder& RecorderState() const override { return m_recorder; }
    // A copy of the picture on screen with the subtitles shown on it burned in (owned by the
    // caller); null without a picture.
    AVFrame* GetPictureWithSubtitles() override;
    // ===== end of recording block =====

protected:
    // The search for subtitle files next to the media, on its own thread: records what it finds
    // and posts 106. Returns 0 done, 1 aborted, -1 failed.
    int FindExternalSubtitles();

private:
    // pelmora.cpp
    bool CreateRenderer();
    void JoinThread(std::thread& thread);
    // read_thread.cpp
    int ReadThread();
    int OpenMainInput();
    int ReadLoop();
    int FinishReadThread(int result);
    bool ResolveVideoSite();
    int ProbeStreams();
    int ReadOnePacket(AVPacket* packet);
    // sound_input.cpp: the microphone chosen with a camera, a second input read on its own thread.
    void OpenSoundInput();
    void StartSoundReader();
    void SoundReadLoop();
    int SoundTrackPosition(int stream_index) const;
    Demuxer& InputOf(const CStreamList& entry);
    // Read thread: copies the input's streams, programs and chapters for the other threads.
    void PublishOverview();
    bool PlaybackDrained();
    int EndOfInputResult() const;
    bool WaitForMore(int ms);
    void WaitWhilePaused();
    void WakeReadThread();  // ends WaitForMore and WaitWhilePaused: pause, seek, close
    // stream_choice.cpp
    void ChooseStreams();
    int OpenEntryOfStream(int media_type, int stream_index, const std::string& languages);
    int OpenTrack(int position);
    void CloseTrackAt(int position);
    int StartDecoderFor(const CStreamList& entry, AVStream* stream, AVCodecContext* context, int position);
    int SubtitleThread();
    // seeking.cpp
    void RequestSeekTarget(int64_t target);
    void NoteSeekCommand();
    void CarryOutSeek();
    bool LoopToStart();
    // bitmap_subtitle_seek.cpp (read thread)
    void NoteReadPacket(const AVPacket& packet, const AVStream& stream);
    bool IndexedBitmapPacket(const AVPacket& packet, const AVStream& stream);
    void CatchUpBitmapSubtitle();
    void QueueIndexedSubtitles(int64_t show_us, int64_t until_us, bool flush);
    // playback_features.cpp: the read thread's look at the A-B loop; true when it asked for a seek.
    bool CheckAbLoop(bool drained);
    // sync.cpp
    void DoTogglePause();
    int WantedSampleCount(int samples, int sample_rate);
    void UpdateExternalClockSpeed();
    void StartAccurateSeek();
    bool AccurateSeekAudio(const AVFrame* frame);
    bool AccurateSeekVideo(const AVFrame* frame, double pts);
    // video_thread.cpp
    int VideoThread();
    int QueuePicture(AVFrame* frame, double pts, double duration, int64_t pos, int serial);
    // audio_output.cpp
    int OpenAudioPath(AVCodecContext* context, int position);
    void CloseAudioPath();
    int OpenAudioDevice(uint64_t wanted_layout, int wanted_channels, int wanted_rate, AudioParams* params);
    int AudioThread();
    int NextAudioData();
    bool AudioStartHeld();
    static void AudioCallback(void* opaque, uint8_t* stream, int length);
    void FillAudio(uint8_t* stream, int length);
    void MixInto(uint8_t* stream, const uint8_t* data, int k);
    void UpdateSampleRing(const uint8_t* data, int n);
    void WaitWhileSoundPaused();  // in the device callback
    void WakeSoundDevice();       // after resume or the close of the path
    // SDL_LockAudioDevice for the scope, past a callback that waits while paused.
    class SoundDeviceLock {
    public:
        explicit SoundDeviceLock(PelmoraEngine& engine);
        ~SoundDeviceLock();
        SoundDeviceLock(const SoundDeviceLock&) = delete;
        SoundDeviceLock& operator=(const SoundDeviceLock&) = delete;

    private:
        PelmoraEngine& m_engine;
        uint32_t m_device;  // SDL_AudioDeviceID
    };
    // secondary_subtitle.cpp: packets of a secondary stream of the main input (read thread), the
    // seek flush, closing, and drawing it at the top (user-interface thread).
    void DecodeSecondaryPacket(const AVPacket* packet);
    void FlushSecondarySubtitle();
    void CloseSecondarySubtitle();
    void DrawSecondarySubtitle(const FFFrame& picture, const LogicalViewport& viewport);
    // visualisation.cpp
    int VisualisationStart(int data_used, int channels);
    void EndSpectrum();
    void ClearVisualisation();
    // refresh_timer.cpp
    void RefreshTimerThread();
    double LongestTimerWait() const;  // seconds; infinite while nothing can fall due by itself
    // Ends the timer's sleep: a picture queued while none was waiting, a redraw, pause, step, close.
    void WakeRefreshTimer();

public:
    void DrawVisualisation();  // waves or spectrum through the renderer (visualisation.cpp)

    // ===== Video refresh and display (engine/video_refresh*.cpp; members may be added here) =====
    // One refresh pass on the user-interface thread, run by RefreshVideo under the refresh flag.
    void RefreshPictures();
    // Text subtitles for a picture: renders the time (ms) for the window and picture sizes into the
    // subtitle texture; true when that texture is to be drawn. Set by the subtitle decoder's owner.
    using TextSubtitlePainter = std::function<bool(SDL::SDLRenderer&, SDL::SDLTexture&, int64_t, int, int, int, int)>;
    void SetTextSubtitlePainter(TextSubtitlePainter painter) override { m_text_subtitle_painter = std::move(painter); }
    // How often the visualisation was drawn (tests).
    int VisualisationDraws() const override { return m_visualisation_draws; }
    void SetIdlePicture(std::vector<uint32_t> argb, int width, int height) override;

private:
    void RefreshVisualisation();
    void TakeDuePictures();
    bool PicturesWaitForSound(double time);
    void ExpireSubtitles();
    void CountShownPicture(double late);
    // The next picture or visualisation is due `remaining` seconds after `now`: the timer's next request.
    void LowerRemainingTime(double now, double remaining);
    void DisplayStep();
    void DrawPicture();
    bool DrawBitmapSubtitle(const FFFrame& picture);
    void DrawTextSubtitle(const FFFrame& picture, const LogicalViewport& viewport);
    void ReleaseTextures();
    // idle_picture.cpp
    bool ShowsIdlePicture() const;
    void DrawIdlePicture();

    SDL::SDLTexture m_video_texture;
    SDL::SDLTexture m_subtitle_texture{SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND};
    std::optional<PixelSize> m_logical_size;  // kept by aspect modes outside 0 to 7
    // The size the picture in the video texture was scaled to; none: the picture's own size.
    std::optional<PixelSize> m_video_texture_prescaled;
    FlipAngle m_turn;        // from the flip option
    int m_turn_setting = 0;  // the flip option m_turn was made from
    TextSubtitlePainter m_text_subtitle_painter;
    std::atomic<int> m_visualisation_draws{0};
    std::vector<uint32_t> m_idle_pixels;  // ARGB32, m_idle_width x m_idle_height
    int m_idle_width = 0;
    int m_idle_height = 0;
    SDL::SDLTexture m_idle_texture{SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND};
    SDL::SDLTexture m_secondary_texture{SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_BLEND};

public:
    // ===== end of video refresh block =====

private:
    // The owned parts, in construction order.
    Demuxer m_main_input{1, -1};
    Demuxer m_subtitle_input{1, 0};
    Demuxer m_sound_input{1, 0};  // the microphone of "video=X:audio=Y"; never seeks
    Decoder m_audio_decoder;
    Decoder m_video_decoder;
    CSubDecoder m_subtitle_decoder;
    AVClock m_audio_clock;
    AVClock m_video_clock;
    AVClock m_external_clock;
    AudioParams m_audio_filter_src;
    AudioParams m_audio_src;
    AudioParams m_audio_target;
    MessageQueue m_messages;
    TrackList m_tracks;
    VideoSiteResolver m_resolver;
    Recorder m_recorder;  // records packets of m_main_input
    PelmoraOptions m_options;
    PlaybackStats m_stats;

    SDL_Window* m_window = nullptr;  // not owned
    std::string m_render_driver;
    std::unique_ptr<SDL::SDLRenderer> m_renderer;

    std::atomic<int> m_state{kStateAlive};
    ClassifiedInput m_input;
    const AVInputFormat* m_input_format = nullptr;
    std::string m_title;
    // guards m_input.address, m_title and m_overview, which the read thread may change while the UI reads them
    mutable std::mutex m_info_mutex;
    std::shared_ptr<const InputOverview> m_overview;
    std::atomic<int64_t> m_duration{INT64_MIN};
    std::atomic<int64_t> m_duration_seconds{INT64_MIN};

    // Threads; each joined by the close procedure.
    std::thread m_read_thread;
    std::thread m_refresh_thread;
    std::thread m_message_thread;
    std::thread m_search_thread;
    std::thread m_sound_thread;  // reads m_sound_input, started by the read thread
    std::atomic<bool> m_search_abort{false};
    // guards m_search_result, written by the search thread, taken by the user-interface thread
    std::mutex m_search_mutex;
    SubtitleSearchResult m_search_result;
    bool m_search_result_ready = false;
    // The secondary subtitle: a whole file loaded into its libass track, or a stream of the main
    // input decoded as the read thread reads it (index >= 0).
    struct CodecContextFree {
        void operator()(AVCodecContext* context) const;
    };
    // guards m_secondary_decoder: opened and closed on the user-interface thread, fed on the read thread
    std::mutex m_secondary_mutex;
    std::unique_ptr<AVCodecContext, CodecContextFree> m_secondary_decoder;
    AssContext m_secondary_ass;
    std::atomic<int> m_secondary_position{-1};
    std::atomic<int> m_secondary_stream_index{-1};
    std::atomic<double> m_secondary_origin{0.0};  // as m_subtitle_file_origin, for the secondary
    // guards m_subtitle_style, set by commands and read where subtitle streams open
    mutable std::mutex m_subtitle_style_mutex;
    SubtitleStyle m_subtitle_style;

    // continue-read: wakes the read thread (seek requests, queue space, close); the mutex guards m_read_woken
    std::mutex m_continue_read_mutex;
    std::condition_variable m_continue_read;
    bool m_read_woken = false;
    // guards the video rebuild request and the video graph rebuild
    std::mutex m_video_filter_mutex;
    bool m_video_reconfigure = false;
    // guards the audio rebuild request and the audio graph rebuild
    std::mutex m_audio_filter_mutex;
    bool m_audio_reconfigure = false;
    // guards m_refresh_in_progress, m_refreshes_run and m_timer_woken; the first condition signals
    // the end of a refresh, the second the timer's wake-up
    std::mutex m_refresh_mutex;
    std::condition_variable m_refresh_done;
    std::condition_variable m_timer_wake;
    std::atomic<bool> m_refresh_in_progress{false};
    uint64_t m_refreshes_run = 0;
    bool m_timer_woken = false;
    std::atomic<bool> m_playing_announced{false};
    // guards the accurate-seek requests and drop counters
    std::mutex m_accurate_seek_mutex;
    std::atomic<bool> m_accurate_seek{true};  // the read thread's copy of the option
    std::condition_variable m_audio_reached;
    std::condition_variable m_video_reached;
    bool m_audio_seek_request = false;
    bool m_video_seek_request = false;
    int m_audio_drop_count = 0;
    int m_video_drop_count = 0;

    // Read-thread marks.
    std::atomic<bool> m_paused{false};
    bool m_last_paused = false;
    std::atomic<int> m_pause_result{0};
    std::atomic<bool> m_eof{false};  // cleared by track opening on the user-interface thread
    std::atomic<bool> m_queue_attachments{false};
    std::atomic<bool> m_realtime{false};
    double m_max_frame_duration = 3600.0;
    int m_infinite_buffer = -1;
    std::atomic<bool> m_external_subtitle{false};
    // "audio=Y" of a camera chosen with a microphone, set before the read thread starts; its
    // tracks carry it as their file path.
    std::string m_sound_address;
    const AVInputFormat* m_sound_format = nullptr;
    // Set before m_audio_stream_index when the sound track is the microphone's; readers read the
    // index first. Its packets' times are moved by m_sound_offset (µs) onto the camera's.
    std::atomic<bool> m_audio_from_sound{false};
    int64_t m_sound_offset_us = 0;
    // Seconds added to the times of the subtitle file shown: its cues count from 0, the pictures
    // from the main input's start time. 0 for the input's own subtitle streams.
    std::atomic<double> m_subtitle_file_origin{0.0};
    bool m_seek_was_made = false;
    bool m_loop_seek_failed = false;
    bool m_loop_seek_pending = false;
    bool m_ab_seek_pending = false;  // the A-B loop's seek, always accurate (read thread)
    // Bitmap subtitles after a seek (read thread): where the input landed is the time of the first
    // packet read; the index's display sets before it go to the decoder, and the input's own copies
    // up to m_indexed_until_us are skipped. m_read_until_us: the latest packet time read (µs).
    bool m_bitmap_resync_pending = false;
    int64_t m_landed_us = INT64_MIN;
    int64_t m_read_until_us = INT64_MIN;
    int64_t m_indexed_until_us = INT64_MIN;
    std::atomic<bool> m_bitmap_catch_up{false};  // set by the index, read after a seek it missed

    // Streams.
    std::atomic<int> m_sync_type{0};
    std::atomic<AVStream*> m_video_stream{nullptr};
    std::atomic<AVStream*> m_audio_stream{nullptr};
    std::atomic<AVStream*> m_subtitle_stream{nullptr};
    std::atomic<int> m_video_stream_index{-1};
    std::atomic<int> m_audio_stream_index{-1};
    std::atomic<int> m_subtitle_stream_index{-1};
    std::atomic<int> m_video_position{-1};
    std::atomic<int> m_audio_position{-1};
    std::atomic<int> m_subtitle_position{-1};

    // Run-time options.
    std::atomic<int> m_volume{128};
    std::atomic<bool> m_mute{false};
    std::atomic<int> m_audio_device_index{0};
    std::atomic<float> m_speed{1.0f};
    std::atomic<double> m_requested_seek{kNoPosition};  // see PendingSeekTarget
    std::atomic<bool> m_effects{false};
    std::atomic<double> m_contrast{1.0};
    std::atomic<double> m_brightness{0.0};
    std::atomic<double> m_saturation{1.0};
    std::atomic<int64_t> m_subtitle_delay{0};
    std::atomic<double> m_ab_loop_start{kNoPosition};
    std::atomic<double> m_ab_loop_end{kNoPosition};
    std::atomic<int64_t> m_audio_delay_ms{0};
    std::atomic<DeinterlaceMode> m_deinterlace{DeinterlaceMode::kAuto};
    std::atomic<bool> m_normalize_volume{false};
    std::atomic<bool> m_tone_map{true};
    // The screen the window is on when the media opens (0: unknown); set before the threads start.
    int m_screen_width = 0;
    int m_screen_height = 0;

    // Video refresh state (shared with the refresh).
    std::atomic<double> m_next_refresh_at{0.0};  // Now() when the timer posts its next request
    std::atomic<bool> m_force_refresh{false};
    std::atomic<bool> m_step{false};
    std::atomic<double> m_frame_timer{0.0};
    // Set at open when pictures after the first wait for the sound to start; the wait's end is
    // Now() at the first picture plus a limit (0 until then).
    std::atomic<bool> m_pictures_wait_for_sound{false};
    std::atomic<double> m_sound_wait_until{0};
    // Device callbacks that carried decoded sound and set the sound clock since open, counted up to 2:
    // a sound server can take the first buffer and ask for the next only a second later, so only the
    // second one shows that the sound is playing. The silent callbacks of the start hold do not count.
    std::atomic<int> m_sound_clock_sets{0};
    std::atomic<bool> m_audio_thread_ended{false};  // the audio decoder thread returned (error or abort)
    double m_last_vis_time = 0;
    std::atomic<int> m_show_mode{-1};
    struct {
        int left = 0, top = 0, width = 640, height = 480;
    } m_display_rect;
    double m_last_filter_delay = 0;

    // Audio output.
    std::atomic<uint32_t> m_audio_device{0};
    // guards m_sound_lock_wanted; the condition wakes a device callback waiting while paused
    std::mutex m_sound_pause_mutex;
    std::condition_variable m_sound_pause;
    int m_sound_lock_wanted = 0;
    int m_audio_hw_buf_size = 0;
    SwrContext* m_swr = nullptr;      // owned
    uint8_t* m_audio_buf1 = nullptr;  // owned resample buffer
    unsigned m_audio_buf1_size = 0;
    const uint8_t* m_audio_buf = nullptr;
    int m_audio_buf_size = 0;
    int m_audio_buf_index = 0;
    std::atomic<int> m_audio_write_buf_size{0};
    double m_audio_clock_value = 0;
    double m_audio_clock_speed = 1.0;
    int m_audio_clock_serial = -1;
    std::atomic<int64_t> m_audio_callback_time{0};
    // Now() until which the device plays silence at start-up, waiting for the first picture; 0: no hold.
    std::atomic<double> m_audio_start_hold{0};
    double m_audio_diff_cum = 0;
    int m_audio_diff_avg_count = 0;
    double m_audio_diff_avg_coef = 0;
    double m_audio_diff_threshold = 0;
    std::unique_ptr<int16_t[]> m_sample_ring;
    std::atomic<int> m_sample_ring_index{0};
    std::function<void(const uint8_t*, int)> m_mix_observer;
    FrameObserver m_frame_observer;
    std::unique_ptr<SpectrumDisplay> m_spectrum;
    int m_last_vis_start = 0;
    // Waves and spectrum are drawn here and shown through the renderer: a window surface must not
    // be used on a window that has a renderer. The spectrum scrolls, so the surface keeps its content.
    SDL::SDLSurface m_visual_surface;
    SDL::SDLTexture m_visual_texture{SDL_PIXELFORMAT_ARGB8888, SDL_BLENDMODE_NONE};
};

}  // namespace MediaPlayer
