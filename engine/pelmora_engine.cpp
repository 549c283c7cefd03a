// SPDX-License-Identifier: GPL-3.0-or-later
// Engine object: construction, options, Open and the close procedure.
// Lock order: a frame queue's lock before a clock's lock; the subtitle-file input's lock before the
// subtitle packet queue's lock.
#include "engine/pelmora_engine.h"
#include "engine/capture_input.h"
#include "media/sub_draw.h"
#include "media/audio_visualisation.h"
#include "media/sdl_render_setup.h"
#include "media/sdl_renderer.h"

#include <cmath>
#include <system_error>

#include <strings.h>

#include <SDL.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace MediaPlayer {

namespace {

// The reader of a classified input; a capture device's reader may be replaced by the options.
const AVInputFormat* FindReader(ClassifiedInput& classified, const std::string& capture_reader)
{
    if (classified.kind == InputKind::kCapture && !capture_reader.empty()) classified.format_name = capture_reader;
    if (classified.format_name.empty()) return nullptr;
    const AVInputFormat* format = av_find_input_format(classified.format_name.c_str());
    // Sound capture falls back to ALSA where PulseAudio support is missing.
    if (!format && classified.format_name == "pulse") {
        format = av_find_input_format("alsa");
        if (format) classified.format_name = "alsa";
    }
    if (!format) av_log(nullptr, AV_LOG_FATAL, "Unknown input format: %s\n", classified.format_name.c_str());
    return format;
}

}  // namespace

std::unique_ptr<Pelmora> Pelmora::Create(SDL_Window* window, const char* render_driver)
{
    return std::make_unique<PelmoraEngine>(window, render_driver);
}

PelmoraEngine::PelmoraEngine(SDL_Window* window, const char* render_driver)
    : m_window(window),
      m_render_driver(render_driver ? render_driver : ""),
      m_renderer(std::make_unique<SDL::SDLRenderer>()),
      m_spectrum(std::make_unique<SpectrumDisplay>())
{
    m_audio_clock.Bind(m_audio_decoder.Packets().SerialPtr());
    m_video_clock.Bind(m_video_decoder.Packets().SerialPtr());
    m_external_clock.Bind(nullptr);
    SetTextSubtitlePainter([this](SDL::SDLRenderer& renderer, SDL::SDLTexture& texture, int64_t ms, int window_w,
                                  int window_h, int picture_w, int picture_h) {
        return PrepareTextSubtitles(m_subtitle_decoder.Ass(), renderer, texture, ms, window_w, window_h, picture_w,
                                    picture_h);
    });
    m_sample_ring = std::make_unique<int16_t[]>(kSampleRingSize);
    SDL::SetScaleQualityHint(m_options.scale_quality);
    SDL::SetRenderDriverHint(render_driver);
}

PelmoraEngine::~PelmoraEngine()
{
    Close();
    ReleaseTextures();  // textures go before their renderer
    m_visual_texture.Release();
    m_idle_texture.Release();
    m_renderer.reset();
}

void PelmoraEngine::SetInput(const std::string& input)
{
    ClassifiedInput classified = ClassifyInput(input);
    const bool camera = strncasecmp(input.c_str(), "video=", 6) == 0;
    m_input_format = FindReader(classified, camera ? m_options.camera_reader : m_options.microphone_reader);
    // A microphone chosen with the camera is a second input (sound_input.cpp).
    m_sound_address.clear();
    m_sound_format = nullptr;
    if (const std::optional<CaptureInputPair> pair = SplitCaptureInput(input)) {
        ClassifiedInput sound = ClassifyInput(pair->sound);
        m_sound_format = FindReader(sound, m_options.microphone_reader);
        if (m_sound_format) m_sound_address = pair->sound;
    }
    std::lock_guard lock(m_info_mutex);
    m_input = classified;
}

std::string PelmoraEngine::InputAddress() const
{
    std::lock_guard lock(m_info_mutex);
    return m_input.address;
}

std::string PelmoraEngine::Title() const
{
    std::lock_guard lock(m_info_mutex);
    return m_title;
}

bool PelmoraEngine::StartMessageLoop(MessageLoop callback)
{
    if (!callback) return false;
    try {
        m_message_thread = std::thread([this, callback = std::move(callback)] { callback(this); });
    } catch (const std::system_error&) {
        av_log(nullptr, AV_LOG_FATAL, "Cannot create message loop thread!\n");
        return false;
    }
    return true;
}

bool PelmoraEngine::CreateRenderer()
{
    SDL::RendererOptions options;
    options.vsync = m_options.vsync;
    options.batching = m_options.render_batching;
    bool display_disabled = m_options.display_disabled;
    if (!SDL::CreateEngineRenderer(*m_renderer, m_window, options, display_disabled)) return false;
    m_options.display_disabled = display_disabled;
    return m_renderer->Info().num_texture_formats > 0;
}

bool PelmoraEngine::Open()
{
    if (!m_window) return false;
    if (!CreateRenderer()) return false;
    m_stats.open_time = Now();
    // The largest size a picture can be shown at; asked here, on the window's thread.
    SDL_DisplayMode screen{};
    const int display = SDL_GetWindowDisplayIndex(m_window);
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &screen) == 0) {
        m_screen_width = screen.w;
        m_screen_height = screen.h;
    }
    try {
        // SDL keeps thread-local data (its error text) for threads it did not start; freed on the way out.
        m_read_thread = std::thread([this] {
            ReadThread();
            SDL_TLSCleanup();
        });
    } catch (const std::system_error&) {
        av_log(nullptr, AV_LOG_FATAL, "Failed to open stream.\n");
        return false;
    }
    // In the renderer's pixels, which is what the visualisation draws in.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer->Get(), &w, &h);
    m_display_rect.width = w;
    m_display_rect.height = h;
    m_state |= kStateOpened;
    return true;
}

void PelmoraEngine::JoinThread(std::thread& thread)
{
    if (thread.joinable()) thread.join();
}

void PelmoraEngine::Close()
{
    if (m_state.fetch_or(kStateClosing) & kStateClosing) return;
    WakeRefreshTimer();
    m_main_input.SetAbort(true);
    m_search_abort = true;
    m_sound_input.SetAbort(true);
    WakeReadThread();
    m_messages.Abort();
    {
        std::lock_guard lock(m_accurate_seek_mutex);
        m_audio_seek_request = false;
        m_video_seek_request = false;
    }
    m_audio_reached.notify_all();
    m_video_reached.notify_all();

    JoinThread(m_read_thread);
    m_recorder.Stop(RecordingPosition());  // the trailer, once no packet can come any more
    JoinThread(m_search_thread);           // before the tracks it looks at go
    JoinThread(m_sound_thread);            // started by the read thread; before the sound track closes
    auto raise_rebuild_requests = [this] {
        {
            std::lock_guard lock(m_audio_filter_mutex);
            m_audio_reconfigure = true;
        }
        std::lock_guard lock(m_video_filter_mutex);
        m_video_reconfigure = true;
    };
    if (m_audio_position >= 0) {
        CloseTrackAt(m_audio_position);
        raise_rebuild_requests();
    }
    CloseTrack(kTrackVideo);
    CloseSecondarySubtitle();
    if (m_subtitle_position >= 0) {
        CloseTrackAt(m_subtitle_position);
        raise_rebuild_requests();
    }
    JoinThread(m_refresh_thread);
    JoinThread(m_message_thread);
}

int PelmoraEngine::CurrentTrack(int media_type) const
{
    switch (media_type) {
        case kTrackVideo:
            return m_video_position;
        case kTrackAudio:
            return m_audio_position;
        case kTrackSubtitle:
            return m_subtitle_position;
        default:
            return -1;
    }
}

void PelmoraEngine::SetSpeed(float speed)
{
    m_speed = speed;
    {
        std::lock_guard lock(m_audio_filter_mutex);
        m_audio_reconfigure = true;
    }
    std::lock_guard lock(m_video_filter_mutex);
    m_video_reconfigure = true;
}

void PelmoraEngine::SetEffects(bool on)
{
    m_effects = on;
    std::lock_guard lock(m_video_filter_mutex);
    m_video_reconfigure = true;
}

void PelmoraEngine::SetSubtitleDelay(int64_t delay_ms)
{
    m_subtitle_delay = delay_ms < -2147483647LL ? AV_NOPTS_VALUE : delay_ms;
    // While paused no new picture comes: redraw the one on screen with the subtitle moved.
    RequestRedraw();
}

void PelmoraEngine::SetVisualMode(int mode)
{
    m_options.visual_mode = mode;
    if (!m_video_stream) m_show_mode = mode;
    if (m_state & kStatePlaying) {
        // Black, painted by the renderer: the window has no surface of its own to paint on.
        ClearVisualisation();
        if (m_renderer->Get()) {
            m_renderer->SetViewport(nullptr);
            m_renderer->Clear();
            m_renderer->Present();
        }
        RequestRedraw();
    }
}

void PelmoraEngine::SetAspectMode(int mode)
{
    m_options.aspect_mode = mode;
    RequestRedraw();
}

void PelmoraEngine::SetFlip(int flip)
{
    m_options.flip = flip;
    RequestRedraw();
}

// SDL reads the quality when a texture is created: both textures and every queued picture are
// uploaded again at the next drawing.
void PelmoraEngine::SetScaleQuality(int quality)
{
    m_options.scale_quality = quality;
    SDL::SetScaleQualityHint(quality);
    ReleaseTextures();
    m_video_decoder.Frames().ClearUploaded();
    m_subtitle_decoder.Frames().ClearUploaded();
    RequestRedraw();
}

void PelmoraEngine::SetZoom(float zoom)
{
    m_options.zoom = zoom;
    RequestRedraw();
}

int PelmoraEngine::RequestRedraw()
{
    if (m_state & kStatePlaying) {
        if (!m_video_stream && m_renderer->Get()) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(m_renderer->Get(), &w, &h);
            m_display_rect = {0, 0, w, h};
        }
        m_force_refresh = true;
        WakeRefreshTimer();
    }
    return 0;
}

double PelmoraEngine::Position() const
{
    double position = MasterClock();
    if (std::isnan(position)) return position;
    AVFormatContext* context = m_main_input.Context();
    if (!m_realtime && context && context->start_time != AV_NOPTS_VALUE && context->start_time > 0)
        position -=
            static_cast<double>(context->start_time / 1000000);  // NOLINT(bugprone-integer-division): whole seconds
    return position;
}

bool PelmoraEngine::HasAttachedPicture() const
{
    AVStream* video = m_video_stream;
    return video && (video->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

}  // namespace MediaPlayer
