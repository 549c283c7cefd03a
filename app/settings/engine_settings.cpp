// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/engine_settings.h"

#include <algorithm>

#include <QLocale>

#include "app/settings/app_settings.h"
#include "platform/string_table.h"

namespace EngineSettings {

namespace {

// The bibliographic three-letter code ("ger", "fre"), as media files tag their streams.
QString Iso6392(const QLocale& locale)
{
    // C and AnyLanguage have no code, so they yield empty, which InterfaceLanguageList treats as
    // no language.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return {};
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part2B);
}

// toStdString encodes as UTF-8, the form every engine string here is passed in.
std::string Utf8(const QString& text)
{
    return text.toStdString();
}

}  // namespace

// Fills a fresh options object. Integer flags become booleans by a non-zero test, and three-way
// choices go through EngineTriState: DropFrames 0 gives -1, 1 gives 0 and 2 gives 1.
MediaPlayer::PelmoraOptions OptionsFrom(const CAppSettings& s, float zoom)
{
    MediaPlayer::PelmoraOptions o;
    // String-table entry 106 supplies the word, with "Track" used when that entry is empty.
    o.track_word = Utf8(Str(106).isEmpty() ? QStringLiteral("Track") : Str(106));
    o.scale_quality = s.ScaleQuality;
    o.flip = s.Flip;
    o.aspect_mode = s.AspectRatio;
    // Only Repeat == 1 turns looping on; every other stored value leaves it off.
    o.loop = s.Repeat == 1;
    o.visual_mode = s.AudioShowMode;
    o.subtitle_offset = s.FontStyle_SubPos;
    o.hwaccel_mode = s.HwAccelMode;
    o.accurate_seek = s.EnableDetailedSeeking != 0;
    o.auto_rotate = s.AutoScreenRotation != 0;
    o.display_disabled = s.DisableGraphicalDisplay != 0;
    o.render_batching = s.EnableVideoRenderBatching != 0;
    o.fast_decoding = s.AllowNonSpecOptimizations != 0;
    o.generate_pts = s.CodecGeneratePTS != 0;
    o.find_stream_info = s.FindStreamInfo != 0;
    o.lowres = s.StreamLowresVal;
    o.frame_drop = CAppSettings::EngineTriState(s.DropFrames);
    o.reorder_pts = CAppSettings::EngineTriState(s.DecoderReorderPTS);
    o.infinite_buffer = CAppSettings::EngineTriState(s.InfiniteBuffer);
    o.vsync = s.RenderVSync != 0;
    o.prefer_external_subtitles = s.PreferExternalSubtitles != 0;
    // The clamp keeps stored values inside the enum, so 7 becomes 2 and -3 becomes 0.
    o.deinterlace = static_cast<MediaPlayer::DeinterlaceMode>(std::clamp(s.DeinterlaceMode, 0, 2));
    o.normalize_volume = s.NormalizeVolume != 0;
    o.tone_map = s.ToneMapHDR != 0;

    // Worked out once and appended to both the audio and the subtitle preference lists.
    const QString uiList = InterfaceLanguageList();
    o.preferred_audio_languages = JoinLanguages(s.PreferredAudioLang, uiList);
    o.preferred_subtitle_languages = JoinLanguages(s.PreferredSubLang, uiList);

    o.subtitle_folders = Utf8(s.SubtitleSearchPaths);
    o.subtitle_extensions = Utf8(s.SubtitleSearchFilter);
    o.video_site.audio_only = s.YouTubeOnlyAudio != 0;
    o.video_site.highest_resolution = s.YouTubeHighestResolution != 0;
    // toInt yields 0 for text that is not a number, for example an empty string.
    o.video_site.resolution = s.YouTubeVideoResolution.toInt();
    o.video_site.audio_quality = s.YouTubeAudioQuality.toInt();
    o.subtitle_search = s.EnableSubtitles != 0;
    o.subtitle_search_mode = s.SubtitleSearchLevel;
    o.video_disabled = s.EnableVideo == 0;
    o.audio_disabled = s.EnableAudio == 0;
    o.subtitles_disabled = s.EnableSubtitles == 0;

    o.zoom = zoom;
    o.float_output = s.AudioFloatSupport != 0;
    // An empty encoding name asks the engine to detect the charset, and the charset string then
    // passed is empty too.
    o.detect_subtitle_charset = s.FontStyle_EncodingName.isEmpty();
    o.subtitle_charset = Utf8(s.FontStyle_EncodingName);
    return o;
}

MediaPlayer::SubtitleStyle SubtitleStyleFrom(const CAppSettings& s)
{
    static constexpr int kSizes[] = {10, 15, 20, 25, 30};
    MediaPlayer::SubtitleStyle style;
    style.fontName = Utf8(s.FontStyle_FontName);
    // An index outside 0..4 falls back to 20; index 3 gives 25.
    style.fontSize = s.FontStyle_FontSize >= 0 && s.FontStyle_FontSize < 5 ? kSizes[s.FontStyle_FontSize] : 20;
    style.outline = s.FontStyle_OutlineThickness;
    style.bold = s.FontStyle_Bold ? 1000 : 200;
    style.shadow = s.FontStyle_Shadow ? 3 : 0;
    style.italic = s.FontStyle_Italic;
    style.justify = s.FontStyle_Justify;
    style.textColour = static_cast<uint32_t>(s.FontStyle_TextColor);
    style.outlineColour = static_cast<uint32_t>(s.FontStyle_OutlineColor);
    return style;
}

// The user language comes from the first uiLanguages entry, or from the default locale when that
// list is empty. The system language comes from QLocale::system(). A user "de-DE" with a system
// "en-US" gives "ger,eng"; equal codes give just "ger".
QString InterfaceLanguageList()
{
    const QStringList ui = QLocale().uiLanguages();
    QString user = ui.isEmpty() ? Iso6392(QLocale()) : Iso6392(QLocale(ui.first()));
    QString system = Iso6392(QLocale::system());
    if (user.isEmpty()) return system;
    if (!system.isEmpty() && system != user) return user + QLatin1Char(',') + system;
    return user;
}

// Duplicates are kept: "ger" with "ger,eng" gives "ger,ger,eng". An empty setting passes uiList
// through alone.
std::string JoinLanguages(const QString& setting, const QString& uiList)
{
    if (setting.isEmpty()) return Utf8(uiList);
    if (uiList.isEmpty()) return Utf8(setting);
    return Utf8(setting + QLatin1Char(',') + uiList);
}

}  // namespace EngineSettings
