// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The playback engine as the rest of the player sees it. Its threads, queues and decoders live behind
// this interface (engine/pelmora_engine.h), so a change inside the engine rebuilds only the engine.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio_params.h"
#include "engine/av_clock.h"
#include "engine/input_kind.h"
#include "engine/input_overview.h"
#include "engine/message_queue.h"
#include "engine/pelmora_options.h"
#include "engine/stream_list.h"
#include "media/subtitle_style.h"

struct AVFormatContext;
struct AVFrame;
struct SDL_Window;

namespace SDL {
class SDLRenderer;
class SDLTexture;
}  // namespace SDL

namespace MediaPlayer {

class CSubDecoder;
class Decoder;
class Recorder;

// State word bits, read freely by the main frame.
enum StateBits {
    kStateAlive = 1,
    kStatePausedByUser = 2,
    kStateOpened = 4,
    kStateClosing = 8,
    kStateSeekPending = 16,
    kStatePlaying = 64,
};

// Figures the development player and benchmarks report; written by the engine's threads.
struct PlaybackStats {
    std::atomic<int> shown{0};
    std::atomic<int> dropped{0};
    std::atomic<int> dropped_early{0};   // of those, dropped by the video thread before the queue
    std::atomic<double> max_av_diff{0};  // seconds, |video clock - master clock| at display
    // |video clock - master clock| at display in whole milliseconds (the last bin: that or more),
    // and the largest once a second of pictures has passed: start-up apart from steady playing.
    static constexpr int kAvBins = 201;
    std::atomic<int> av_diff_ms[kAvBins]{};
    std::atomic<double> steady_max_av_diff{0};
    std::atomic<double> av_diff_sum{0};                          // seconds, over all shown pictures with both clocks
    std::atomic<double> open_time{0};                            // Now() at Open
    std::atomic<double> first_picture_time{0};                   // Now() when the first picture was taken for display
    std::atomic<double> seek_request_time{0};                    // Now() of the last seek command
    std::atomic<double> seek_picture_time{0};                    // Now() of the first picture after that seek
    std::atomic<int64_t> packets_queued[4]{};                    // by media type: video, audio, (data), subtitle
    std::atomic<int64_t> first_packet_after_seek_us{INT64_MIN};  // time of the first main-stream packet
    std::atomic<double> audio_played{0};                         // seconds of decoded sound handed to the device
    // How late each shown picture was taken for display after it was due, in tenths of a
    // millisecond (the last bin: that or more), with the sum and the largest in seconds.
    static constexpr int kLateBins = 1001;
    std::atomic<int> late_tenth_ms[kLateBins]{};
    std::atomic<double> late_sum{0};
    std::atomic<double> late_max{0};
};

// One playback engine: plays one input, reports through its message queue.
class Pelmora {
public:
    using MessageLoop = std::function<int(Pelmora*)>;
    static constexpr double kNoPosition = __builtin_nan("");

    // An engine drawing into `window` (not owned); a null driver lets SDL choose.
    static std::unique_ptr<Pelmora> Create(SDL_Window* window, const char* render_driver);
    virtual ~Pelmora() = default;
    Pelmora(const Pelmora&) = delete;
    Pelmora& operator=(const Pelmora&) = delete;

    // --- Options and input (between construction and StartMessageLoop) ---
    virtual void SetOptions(const PelmoraOptions& options) = 0;
    virtual const PelmoraOptions& Options() const = 0;
    virtual void SetInput(const std::string& input) = 0;
    virtual bool StartMessageLoop(MessageLoop callback) = 0;
    virtual bool Open() = 0;
    // The close procedure: runs once (the destructor calls it too).
    virtual void Close() = 0;

    // --- Commands (user-interface thread) ---
    virtual void TogglePause() = 0;
    virtual bool StepFrame() = 0;
    virtual void SeekRelative(double increment, double position) = 0;
    // False for an input read from a source that cannot go back or ahead (a server without byte
    // ranges): every seek is refused, so the clocks and the picture never part.
    virtual bool CanSeek() const = 0;
    void SeekRelative(double increment) { SeekRelative(increment, kNoPosition); }
    virtual void SeekTo(int64_t target_us) = 0;
    virtual void SeekChapter(double increment, int step) = 0;
    virtual bool SwitchTrack(int media_type, int position) = 0;
    virtual void CloseTrack(int media_type) = 0;
    virtual void SetSpeed(float speed) = 0;
    virtual void SetVolume(int volume) = 0;
    virtual void SetMute(bool mute) = 0;
    virtual void SetAudioDevice(int index) = 0;
    virtual void SetEffects(bool on) = 0;
    virtual bool Effects() const = 0;
    virtual void SetContrast(double value) = 0;
    virtual void SetBrightness(double value) = 0;
    virtual void SetSaturation(double value) = 0;
    virtual void SetVisualMode(int mode) = 0;
    virtual void SetShowMode(int mode) = 0;
    virtual void SetSubtitleDelay(int64_t delay_ms) = 0;
    virtual void SetSubtitleOffset(int pixels) = 0;
    virtual void SetAspectMode(int mode) = 0;
    virtual void SetFlip(int flip) = 0;
    virtual void SetScaleQuality(int quality) = 0;
    // Run-time changes from the preferences: accurate seeking for the next seeks; charset detection
    // and the charset for the subtitle file read next (SetSubtitleStyle reads the open one again).
    virtual void SetAccurateSeek(bool on) = 0;
    virtual void SetSubtitleCharset(bool detect, const std::string& charset) = 0;
    virtual void SetZoom(float zoom) = 0;
    // A-B loop (seconds as Position() counts them): with both ends set, reaching the end seeks
    // accurately to the start. An end before the start swaps them; a NaN end keeps only the start
    // (no looping); a NaN start clears the loop.
    virtual void SetAbLoop(double start, double end) = 0;
    virtual double AbLoopStart() const = 0;
    virtual double AbLoopEnd() const = 0;
    // Milliseconds the sound comes after the picture (negative: before), within +-10 s.
    virtual void SetAudioDelay(int64_t delay_ms) = 0;
    virtual int64_t AudioDelay() const = 0;
    virtual void SetDeinterlace(DeinterlaceMode mode) = 0;
    virtual DeinterlaceMode Deinterlace() const = 0;
    virtual void SetNormalizeVolume(bool on) = 0;
    virtual bool NormalizeVolume() const = 0;
    virtual void SetToneMapping(bool on) = 0;
    virtual bool ToneMapping() const = 0;
    virtual bool RefreshVideo() = 0;
    virtual int RequestRedraw() = 0;
    virtual double Position() const = 0;
    virtual bool HasAttachedPicture() const = 0;
    virtual int Volume() const = 0;
    virtual bool Muted() const = 0;
    virtual float Speed() const = 0;
    // Seconds from the input's start of the last time seek asked for; NaN before any or when seeking by bytes.
    virtual double PendingSeekTarget() const = 0;

    // --- Readable state ---
    virtual int State() const = 0;
    bool Usable() const { return (State() & 9) == 1; }
    virtual MessageQueue& Messages() = 0;
    virtual std::string InputAddress() const = 0;
    virtual std::string Title() const = 0;
    virtual InputKind Kind() const = 0;
    bool IsCaptureInput() const { return Kind() == InputKind::kCapture || Kind() == InputKind::kDesktop; }
    virtual int64_t Duration() const = 0;
    virtual const TrackList& Tracks() const = 0;
    virtual int CurrentTrack(int media_type) const = 0;
    virtual int VideoStreamIndex() const = 0;
    virtual int AudioStreamIndex() const = 0;
    virtual int64_t SubtitleDelay() const = 0;
    virtual bool DisplayDisabled() const = 0;
    // The read thread's own: other threads read the input through Overview.
    virtual AVFormatContext* FormatContext() const = 0;
    // The streams, programs and chapters of the open input as the read thread last saw them; null
    // before the input is open. Any thread.
    virtual std::shared_ptr<const InputOverview> Overview() const = 0;
    virtual PlaybackStats& Stats() = 0;
    virtual const AudioParams& DeviceParams() const = 0;

    // --- Clocks and synchronisation ---
    virtual int MasterSyncType() const = 0;
    virtual AVClock& AudioClock() = 0;
    virtual AVClock& VideoClock() = 0;
    virtual bool Paused() const = 0;

    // Test and tool hook: sees every block of device samples after volume and mute.
    virtual void SetMixObserver(std::function<void(const uint8_t*, int)> observer) = 0;
    // Test hook: called by the decoder threads for every frame that enters a frame queue
    // (media type, frame serial, serial of its packet queue at that moment, pts in seconds, the frame).
    using FrameObserver = std::function<void(int, int, int, double, const AVFrame*)>;
    virtual void SetFrameObserver(FrameObserver observer) = 0;
    // Copies the last `count` samples of the visualisation ring (oldest first).
    virtual std::vector<int16_t> RecentSamples(int count) const = 0;
    virtual int SampleRingIndex() const = 0;
    // Magnitudes of the spectrum of the recent samples of one channel (bins of rate / (2 * bins)).
    virtual std::vector<float> SpectrumOf(int channel, int bits) const = 0;

    virtual Decoder& VideoDecoder() = 0;
    virtual CSubDecoder& SubtitleDecoder() = 0;

    // --- Subtitles ---
    // Opens a subtitle file as the subtitle track; position -1 appends its streams to the track list,
    // stream_number -1 takes its best subtitle stream. Returns 0 or a negative FFmpeg error.
    virtual int OpenExternalSubtitle(const std::string& path, int position, int stream_number) = 0;
    virtual void SetSubtitleStyle(const SubtitleStyle& style) = 0;
    // On message 106, on the user-interface thread: appends the files the search found to the track
    // list and opens the one it chose. True when a file was opened.
    virtual bool ApplySubtitleSearch() = 0;
    // A second text subtitle track shown at the top of the picture with the primary's style, delay
    // and seeks; -1 for none. Returns 0 or a negative FFmpeg error (the secondary is then none).
    virtual int SetSecondarySubtitle(int position) = 0;
    virtual int SecondarySubtitle() const = 0;
    // Text subtitles for a picture: renders the time (ms) for the window and picture sizes into the
    // subtitle texture; true when that texture is to be drawn. Set by the subtitle decoder's owner.
    using TextSubtitlePainter = std::function<bool(SDL::SDLRenderer&, SDL::SDLTexture&, int64_t, int, int, int, int)>;
    virtual void SetTextSubtitlePainter(TextSubtitlePainter painter) = 0;

    // --- Recording and snapshots ---
    // Stops a recording that runs, then records the streams being played into a new file in `folder`.
    virtual bool StartRecording(const std::string& folder) = 0;
    virtual void StopRecording() = 0;
    virtual bool IsRecording() const = 0;
    virtual const Recorder& RecorderState() const = 0;
    // A copy of the picture on screen with the subtitles shown on it burned in (owned by the
    // caller); null without a picture.
    virtual AVFrame* GetPictureWithSubtitles() = 0;

    // The picture shown centred on black while sound plays with nothing to draw (no video, no
    // visualisation): `width` x `height` packed ARGB32 pixels; an empty one leaves the view black.
    virtual void SetIdlePicture(std::vector<uint32_t> argb, int width, int height) = 0;

    // How often the visualisation was drawn (tests).
    virtual int VisualisationDraws() const = 0;

protected:
    Pelmora() = default;
};

}  // namespace MediaPlayer
