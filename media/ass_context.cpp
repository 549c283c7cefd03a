// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/ass_context.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <vector>

extern "C" {
#include <ass/ass.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}
#include <SDL.h>

#include "media/sdl_surface.h"

namespace MediaPlayer {

namespace {

// Deleters that let unique_ptr hand each handle back to libass.
struct LibraryDone {
    void operator()(ASS_Library* p) const { ass_library_done(p); }
};
struct RendererDone {
    void operator()(ASS_Renderer* p) const { ass_renderer_done(p); }
};
struct TrackFree {
    void operator()(ASS_Track* p) const { ass_free_track(p); }
};

int AvLevel(int assLevel)
{
    // libass levels 0 to 7 map in order, and out-of-range levels are clamped: 9 logs as
    // AV_LOG_DEBUG, -1 as AV_LOG_FATAL.
    static constexpr int kLevels[] = {AV_LOG_FATAL, AV_LOG_ERROR, AV_LOG_WARNING, AV_LOG_WARNING,
                                      AV_LOG_INFO,  AV_LOG_INFO,  AV_LOG_VERBOSE, AV_LOG_DEBUG};
    return kLevels[std::clamp(assLevel, 0, 7)];
}

void OnLibassMessage(int level, const char* format, va_list args, void*)
{
    const int avLevel = AvLevel(level);
    // Hidden messages are not formatted. Longer ones are cut to 1023 characters.
    if (avLevel > av_log_get_level()) return;
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    av_log(nullptr, avLevel, "%s\n", line);
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool IsFontMimeType(const char* mime)
{
    for (const char* font : {"application/x-truetype-font", "application/vnd.ms-opentype", "application/x-font-ttf"}) {
        if (EqualsNoCase(mime, font)) return true;
    }
    return false;
}

void AddAttachedFonts(ASS_Library* library, const AVFormatContext* fmt)
{
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_ATTACHMENT) continue;
        const AVDictionaryEntry* mime = av_dict_get(st->metadata, "mimetype", nullptr, AV_DICT_MATCH_CASE);
        // Only attachment streams with a font MIME type are loaded, and the font bytes are the
        // stream's extradata.
        if (!mime || !IsFontMimeType(mime->value)) continue;
        const AVDictionaryEntry* name = av_dict_get(st->metadata, "filename", nullptr, AV_DICT_MATCH_CASE);
        if (!name) {
            av_log(nullptr, AV_LOG_WARNING, "Font attachment has no filename, ignored.\n");
            continue;
        }
        av_log(nullptr, AV_LOG_DEBUG, "Loading attached font: %s\n", name->value);
        ass_add_font(library, name->value, reinterpret_cast<const char*>(st->codecpar->extradata),
                     st->codecpar->extradata_size);
    }
}

// Blends one libass image onto a BGRA surface: colour from the image, alpha from the coverage
// alone, "over" compositing as SDL's alpha blending does it.
void BlendImage(SDL_Surface* target, const ASS_Image* img)
{
    const uint32_t r = img->color >> 24, g = (img->color >> 16) & 0xFF, b = (img->color >> 8) & 0xFF;
    // Clips the image to the surface, so a negative dst_x or dst_y starts drawing at 0.
    const int x0 = std::max(0, img->dst_x), y0 = std::max(0, img->dst_y);
    const int x1 = std::min(target->w, img->dst_x + img->w), y1 = std::min(target->h, img->dst_y + img->h);
    for (int y = y0; y < y1; ++y) {
        // Offset by -dst_x so cover[x] is indexed by surface column.
        const uint8_t* cover = img->bitmap + static_cast<ptrdiff_t>(y - img->dst_y) * img->stride - img->dst_x;
        auto* row = static_cast<uint8_t*>(target->pixels) + static_cast<ptrdiff_t>(y) * target->pitch;
        for (int x = x0; x < x1; ++x) {
            const uint32_t a = cover[x];
            if (!a) continue;
            uint8_t* px = row + x * 4;  // B, G, R, A in memory
            const uint32_t inv = 255 - a;
            // Example: colour 255, coverage 128 over 0 gives 255 * 128 / 255 = 128. Alpha 255
            // under coverage 128 stays 128 + 255 * 127 / 255 = 255.
            px[0] = static_cast<uint8_t>((b * a + px[0] * inv) / 255);
            px[1] = static_cast<uint8_t>((g * a + px[1] * inv) / 255);
            px[2] = static_cast<uint8_t>((r * a + px[2] * inv) / 255);
            px[3] = static_cast<uint8_t>(a + px[3] * inv / 255);
        }
    }
}

}  // namespace

// Members are destroyed in reverse order, so track and renderer go before the library they came
// from.
struct AssContext::Handles {
    std::unique_ptr<ASS_Library, LibraryDone> library;
    std::unique_ptr<ASS_Renderer, RendererDone> renderer;
    std::unique_ptr<ASS_Track, TrackFree> track;
    std::vector<std::string> overrides;  // the texts the override list points into
};

AssContext::AssContext() : m_handles(std::make_unique<Handles>()) {}

AssContext::~AssContext()
{
    FreeLibass();
}

int AssContext::InitLibass(const AVFormatContext* fmt)
{
    // Each method takes m_lock, so one thread at a time uses the libass handles.
    std::lock_guard lock(m_lock);
    Handles& h = *m_handles;
    // The track and renderer belong to the old library and are released before it is replaced.
    h.track.reset();
    h.renderer.reset();
    h.library.reset(ass_library_init());
    // On each failure the handles made so far stay set, and HasTrack reports false.
    if (!h.library) {
        av_log(nullptr, AV_LOG_FATAL, "Could not initialize libass.\n");
        return AVERROR(EINVAL);
    }
    ass_set_message_cb(h.library.get(), OnLibassMessage, nullptr);
    ass_set_extract_fonts(h.library.get(), 1);
    // nullptr clears any earlier style overrides.
    ass_set_style_overrides(h.library.get(), nullptr);
    h.renderer.reset(ass_renderer_init(h.library.get()));
    if (!h.renderer) {
        av_log(nullptr, AV_LOG_FATAL, "Could not initialize libass renderer.\n");
        return AVERROR(EINVAL);
    }
    ass_set_use_margins(h.renderer.get(), 0);
    ass_set_hinting(h.renderer.get(), ASS_HINTING_LIGHT);
    ass_set_font_scale(h.renderer.get(), 1.0);
    ass_set_line_spacing(h.renderer.get(), 0.0);
    if (fmt) AddAttachedFonts(h.library.get(), fmt);
    ass_set_fonts(h.renderer.get(), nullptr, nullptr, ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
    // Applies the level stored by SetShaper, even one set before this call.
    ass_set_shaper(h.renderer.get(), static_cast<ASS_ShapingLevel>(m_shaper));
    h.track.reset(ass_new_track(h.library.get()));
    if (!h.track) {
        av_log(nullptr, AV_LOG_FATAL, "Could not create a libass track when reading file\n");
        return AVERROR(EINVAL);
    }
    return 0;
}

void AssContext::FreeLibass()
{
    std::lock_guard lock(m_lock);
    m_handles->track.reset();
    m_handles->renderer.reset();
    m_handles->library.reset();
}

void AssContext::SetShaper(int level)
{
    std::lock_guard lock(m_lock);
    m_shaper = level;
    // The level is stored even with no renderer, so the next InitLibass applies it.
    if (m_handles->renderer) ass_set_shaper(m_handles->renderer.get(), static_cast<ASS_ShapingLevel>(level));
}

void AssContext::ProcessCodecPrivate(const uint8_t* data, int size)
{
    std::lock_guard lock(m_lock);
    if (m_handles->track && data && size > 0)
        ass_process_codec_private(m_handles->track.get(), const_cast<char*>(reinterpret_cast<const char*>(data)), size);
}

int AssContext::ApplyStyle(const SubtitleStyle& style)
{
    std::lock_guard lock(m_lock);
    // Returns -1 while override is off. With no library, it does nothing and returns 0.
    if (!m_override) return -1;
    Handles& h = *m_handles;
    if (!h.library) return 0;
    h.overrides = StyleOverrides(style);
    std::vector<char*> list;
    for (std::string& s : h.overrides) list.push_back(s.data());
    list.push_back(nullptr);
    ass_set_style_overrides(h.library.get(), list.data());  // libass copies the texts
    if (h.track) ass_process_force_style(h.track.get());
    // The texts are cleared only after libass has taken its copy.
    h.overrides.clear();
    return 0;
}

void AssContext::ProcessChunk(const char* text, int length, int64_t startMs, int64_t durationMs)
{
    // libass lays out some 200 000 characters a second on the drawing thread: a hostile line of
    // megabytes would freeze the picture for seconds. Real lines, drawings included, are far shorter.
    if (length > kMaxEventBytes) {
        length = kMaxEventBytes;
        // text[length] is the first byte dropped, and a continuation byte is 10xxxxxx. Example: a
        // three-byte character starting at kMaxEventBytes - 1 leaves a continuation byte there, so
        // length steps back once and the whole character is dropped.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;  // cut before a UTF-8 continuation byte
    }
    std::lock_guard lock(m_lock);
    if (m_handles->track && text && length > 0)
        ass_process_chunk(m_handles->track.get(), const_cast<char*>(text), length, startMs, durationMs);
}

void AssContext::ForceTopAlignment()
{
    std::lock_guard lock(m_lock);
    ASS_Renderer* renderer = m_handles->renderer.get();
    if (!renderer) return;
    // libass copies the names even when only the alignment is overridden.
    char name[] = "Top";
    char font[] = "Arial";
    // Zero-initialised, so only the alignment bit enabled below takes effect, as top centre.
    ASS_Style style{};
    style.Name = name;
    style.FontName = font;
    style.Alignment = VALIGN_TOP | HALIGN_CENTER;
    ass_set_selective_style_override(renderer, &style);  // libass copies the style
    ass_set_selective_style_override_enabled(renderer, ASS_OVERRIDE_BIT_ALIGNMENT);
}

void AssContext::SetFrameSize(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight)
{
    std::lock_guard lock(m_lock);
    ASS_Renderer* renderer = m_handles->renderer.get();
    if (!renderer) return;
    ass_set_frame_size(renderer, windowWidth, windowHeight);
    // Pixel aspect is the window's aspect divided by the picture's. Example: window 1920x1080 and
    // picture 1440x1080 give 1.778 / 1.333 ≈ 1.333. A zero window size gives 1.0.
    if (windowWidth && windowHeight && pictureWidth > 0 && pictureHeight > 0 &&
        (windowWidth != pictureWidth || windowHeight != pictureHeight)) {
        ass_set_pixel_aspect(renderer, (double(windowWidth) / windowHeight) / (double(pictureWidth) / pictureHeight));
    } else {
        ass_set_pixel_aspect(renderer, 1.0);  // a frame of the picture's own size has square pixels
    }
}

void AssContext::FlushEvents()
{
    std::lock_guard lock(m_lock);
    if (m_handles->track) ass_flush_events(m_handles->track.get());
}

bool AssContext::RenderToSurface(SDL::SDLSurface& target, int64_t timeMs, int width, int height, bool force, bool* made)
{
    if (made) *made = false;
    std::lock_guard lock(m_lock);
    Handles& h = *m_handles;
    if (!h.renderer || !h.track) return false;
    int changed = 0;
    const ASS_Image* images = ass_render_frame(h.renderer.get(), h.track.get(), timeMs, &changed);
    // Returns false with no renderer or track, or with no images at this time.
    if (!images) return false;
    // Returns true with made false when unchanged and not forced, so the caller keeps its last
    // surface.
    if (!force && !changed) return true;
    // A new surface is made for each change, and images blend in list order.
    if (width <= 0 || height <= 0 || !target.CreateRGB(0, width, height, 32)) return false;
    SDL_Surface* surface = target.Get();
    for (const ASS_Image* img = images; img; img = img->next) BlendImage(surface, img);
    if (made) *made = true;
    return true;
}

void AssContext::SetOverride(bool on)
{
    std::lock_guard lock(m_lock);
    m_override = on;
}

bool AssContext::Override() const
{
    std::lock_guard lock(m_lock);
    return m_override;
}

bool AssContext::HasTrack() const
{
    std::lock_guard lock(m_lock);
    return m_handles->track != nullptr;
}

int AssContext::Shaper() const
{
    std::lock_guard lock(m_lock);
    return m_shaper;
}

int AssContext::EventCount() const
{
    std::lock_guard lock(m_lock);
    return m_handles->track ? m_handles->track->n_events : 0;
}

std::vector<AssEvent> AssContext::Events() const
{
    std::lock_guard lock(m_lock);
    std::vector<AssEvent> events;
    const ASS_Track* track = m_handles->track.get();
    for (int i = 0; track && i < track->n_events; ++i) {
        const ASS_Event& e = track->events[i];
        // Start and end are in track milliseconds. A null text becomes "".
        events.push_back({e.Start, e.Start + e.Duration, e.Text ? e.Text : ""});
    }
    return events;
}

}  // namespace MediaPlayer
