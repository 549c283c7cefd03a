// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/app_settings.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

#include "app/settings/app_settings_keys.h"
#include "platform/known_folders.h"
#include "platform/profile_store.h"

// clang-format off: a key table packed by hand, and macros clang-format 14 mangles
#define PLM_INT(key)                             \
    {                                            \
#key, &CAppSettings::key, nullptr, false \
    }
// Both macros turn the member name into the stored key name and fill only one of the two member
// pointers. Their workspace flag is false, so such keys land in kSection; only the hand-written
// SnapShotFilePath entry sets it.
#define PLM_STR(key)                             \
    {                                            \
#key, nullptr, &CAppSettings::key, false \
    }

namespace {

// Save order: integers, colours, then strings (SnapShotFilePath after SnapShotPrefix).
constexpr AppSettingsKey kKeys[] = {
    PLM_INT(PlayBack),
    PLM_INT(PlayNextMedia),
    PLM_INT(ContinuePlayback),
    PLM_INT(RememberLastSelTracks),
    PLM_INT(AutoCheckForUpdates),
    PLM_INT(ToastNotifications),
    PLM_INT(SearchForNetworkMetadata),
    PLM_INT(EnableDetailedSeeking),
    PLM_INT(EnableNotifySkypeMood),
    PLM_INT(AutoScreenRotation),
    PLM_INT(OSDWindow),
    PLM_INT(EnableVideo),
    PLM_INT(EnableAudio),
    PLM_INT(EnableSubtitles),
    PLM_INT(VideoAlwaysOnTop),
    PLM_INT(GlobalHotKeys),
    PLM_INT(VolumeMute),
    PLM_INT(ExitEndOfPlaylist),
    PLM_INT(Shuffle),
    PLM_INT(FontStyle_Bold),
    PLM_INT(FontStyle_Shadow),
    PLM_INT(FontStyle_Italic),
    PLM_INT(DisableGraphicalDisplay),
    PLM_INT(OSDWindowFontBold),
    PLM_INT(AutoSearchandDownloadSubs),
    PLM_INT(PreferHearingImpairedSubs),
    PLM_INT(SnapShotSequentialNumber),
    PLM_INT(UseCustomLogo),
    PLM_INT(EnablePlayPauseOnScreen),
    PLM_INT(YouTubeOnlyAudio),
    PLM_INT(YouTubeHighestResolution),
    PLM_INT(AudioFloatSupport),
    PLM_INT(URLAddtoPlaylist),
    PLM_INT(EnableVideoRenderBatching),
    PLM_INT(AllowNonSpecOptimizations),
    PLM_INT(CodecGeneratePTS),
    PLM_INT(FindStreamInfo),
    PLM_INT(ThumbnailPreview),
    PLM_INT(RenderVSync),
    PLM_INT(PreferExternalSubtitles),
    PLM_INT(EnableHwAccelThumnailMaker),
    PLM_INT(HwAccelMode),
    PLM_INT(WantedVideoIndex),
    PLM_INT(WantedAudioIndex),
    PLM_INT(WantedSubtitleIndex),
    PLM_INT(SnapShotFileExtension),
    PLM_INT(FontStyle_FontSize),
    PLM_INT(FontStyle_OutlineThickness),
    PLM_INT(FontStyle_Encoding),
    PLM_INT(FontStyle_Justify),
    PLM_INT(FontStyle_SubPos),
    PLM_INT(SubtitleSearchLevel),
    PLM_INT(MouseWheelAction),
    PLM_INT(TimeMode),
    PLM_INT(AudioDeviceIndex),
    PLM_INT(nVolume),
    PLM_INT(AudioShowMode),
    PLM_INT(Repeat),
    PLM_INT(AspectRatio),
    PLM_INT(Flip),
    PLM_INT(ScaleQuality),
    PLM_INT(OSDWindowFontSize),
    PLM_INT(SeekIncrVal),
    PLM_INT(SubtitleDelayStep),
    PLM_INT(AudioDelayStep),
    PLM_INT(DeinterlaceMode),
    PLM_INT(NormalizeVolume),
    PLM_INT(ToneMapHDR),
    PLM_INT(StreamLowresVal),
    PLM_INT(DropFrames),
    PLM_INT(DecoderReorderPTS),
    PLM_INT(InfiniteBuffer),

    PLM_INT(CustomTheme_TextClr),
    PLM_INT(CustomTheme_BkClr),
    PLM_INT(CustomTheme_StatusBarBkClr),
    PLM_INT(CustomTheme_StatusBarTextClr),
    PLM_INT(CustomTheme_AutoHideBtnBkClr),
    PLM_INT(CustomTheme_AutoHideBtnTextClr),
    PLM_INT(CustomTheme_DisabledTextClr),
    PLM_INT(CustomTheme_GradientStartClr),
    PLM_INT(CustomTheme_GradientFinishClr),
    PLM_INT(CustomTheme_HightlightMenuItemClr),
    PLM_INT(CustomTheme_HightlightTextClr),
    PLM_INT(CustomTheme_SliderChannelClr),
    PLM_INT(CustomTheme_SliderChannelProgressClr),
    PLM_INT(CustomTheme_SliderThumbFillClr),
    PLM_INT(CustomTheme_SliderThumbLineClr),
    PLM_INT(CustomTheme_TooltipBkClr),
    PLM_INT(CustomTheme_TooltipTextClr),
    PLM_INT(CustomTheme_CaptionBkClr),
    PLM_INT(CustomTheme_CaptionTextClr),
    PLM_INT(FontStyle_TextColor),
    PLM_INT(FontStyle_OutlineColor),

    PLM_STR(SnapShotPrefix),
    {"SnapShotFilePath", nullptr, &CAppSettings::SnapShotFilePath, true},
    PLM_STR(FontStyle_FontName),
    PLM_STR(FontStyle_EncodingName),
    PLM_STR(SubtitleSearchFilter),
    PLM_STR(SubtitleSearchPaths),
    PLM_STR(OSDWindowFont),
    PLM_STR(IgnoreWordsSubs),
    PLM_STR(LanguagePreferenceSubs),
    PLM_STR(SubsSaveFolderName),
    PLM_STR(SubsSubtitleProviders),
    PLM_STR(SubsRestApiKey),
    PLM_STR(CustomLogoPath),
    PLM_STR(PreferredAudioLang),
    PLM_STR(PreferredSubLang),
    PLM_STR(AudioDriverName),
    PLM_STR(VideoDriverName),
    PLM_STR(YouTubeAudioQuality),
    PLM_STR(YouTubeVideoResolution),
    PLM_STR(ExcludeExtList),
};
// clang-format on

#undef PLM_INT
#undef PLM_STR

// The workspace flag is the only thing that picks the section, so moving a key between sections
// means changing its table entry.
const QString& SectionOf(const AppSettingsKey& key)
{
    return key.workspace ? CAppSettings::kWorkspaceSection : CAppSettings::kSection;
}

}  // namespace

// These two names are the section strings passed to the profile store for every key in the table.
const QString CAppSettings::kSection = QStringLiteral("v2");
const QString CAppSettings::kWorkspaceSection = QStringLiteral("Workspace");

// Gives the same table, in the same order, that Load and Save walk.
std::span<const AppSettingsKey> AppSettingsKeys()
{
    return kKeys;
}

// Returns the family unchanged when there is no QGuiApplication or the family is installed.
// Otherwise it returns the system's general font family, and keeps the original name if that
// family comes back empty.
QString CAppSettings::InstalledFontOrSans(const QString& family)
{
    // The font database needs the GUI application; without one the name stays.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || QFontDatabase::hasFamily(family))
        return family;
    const QString sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return sans.isEmpty() ? family : sans;
}

void CAppSettings::Load(const CProfileStore& store)
{
    // The guard stops a second call from overwriting, with stored values, changes made after
    // start-up.
    if (m_loaded) return;
    // A default-built object supplies each key's fallback, so the defaults exist only in the
    // member initialisers of the class.
    const CAppSettings defaults;
    for (const AppSettingsKey& key : kKeys) {
        const QString name = QString::fromLatin1(key.name);
        // Each table entry has exactly one non-null member pointer; the integer one is tested
        // first.
        if (key.intMember)
            this->*key.intMember = store.GetProfileInt(SectionOf(key), name, defaults.*key.intMember);
        else
            this->*key.stringMember = store.GetProfileString(SectionOf(key), name, defaults.*key.stringMember);
    }
    // An empty path, stored or default, becomes the pictures folder. Like the font substitutions
    // below, it changes only the members, and the store sees it only when Save writes them.
    if (SnapShotFilePath.isEmpty()) SnapShotFilePath = KnownFolders::PicturesFolder();
    // Fonts of another system ("Segoe UI", "Arial") that are not installed here become the
    // system's sans font (fontconfig's choice), so the pages show what is drawn.
    OSDWindowFont = InstalledFontOrSans(OSDWindowFont);
    FontStyle_FontName = InstalledFontOrSans(FontStyle_FontName);
    m_loaded = true;
}

// Walks the same table as Load and writes every member, substituted font names included. It does
// not change m_loaded.
void CAppSettings::Save(CProfileStore& store) const
{
    for (const AppSettingsKey& key : kKeys) {
        const QString name = QString::fromLatin1(key.name);
        if (key.intMember)
            store.WriteProfileInt(SectionOf(key), name, this->*key.intMember);
        else
            store.WriteProfileString(SectionOf(key), name, this->*key.stringMember);
    }
}

// Only the listed names pass through, and the match is case-sensitive. The default "wasapi", or
// "PipeWire", yields an empty string.
QString CAppSettings::SdlAudioDriver(const QString& audioDriverName)
{
    static const QStringList linuxDrivers{"pipewire", "pulseaudio", "alsa", "disk", "dummy"};
    return linuxDrivers.contains(audioDriverName) ? audioDriverName : QString();
}

// Only the two names are mapped; any other value, including an empty one, is returned as given.
QString CAppSettings::SdlRenderDriver(const QString& videoDriverName)
{
    if (videoDriverName == QLatin1String("direct3d")) return QStringLiteral("opengl");
    if (videoDriverName == QLatin1String("direct3d11")) return QStringLiteral("opengles2");
    return videoDriverName;
}
