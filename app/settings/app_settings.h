// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class CProfileStore;

// The one settings object of the process: one member per stored key, named as the key.
// Loaded once at start-up, saved once at exit; everything else reads and writes the members.
class CAppSettings {
public:
    CAppSettings() = default;
    virtual ~CAppSettings() = default;

    // Reads every key (missing or unreadable values keep the default). A second call does nothing.
    void Load(const CProfileStore& store);
    // The family when it is installed, else the system's sans font (needs the GUI application).
    static QString InstalledFontOrSans(const QString& family);
    // Writes every key into the store (the caller then saves the store to disk once).
    void Save(CProfileStore& store) const;
    bool IsLoaded() const { return m_loaded; }

    // Section of every key but SnapShotFilePath.
    static const QString kSection;
    // Section of SnapShotFilePath.
    static const QString kWorkspaceSection;

    // Choice settings with "Auto" at 0 reach the engine as -1 (auto), 0 (off), 1 (on).
    static int EngineTriState(int choice) { return choice - 1; }
    // SDL audio driver for AudioDriverName; empty for Windows names (SDL then chooses).
    static QString SdlAudioDriver(const QString& audioDriverName);
    // SDL render driver for VideoDriverName ("direct3d" → "opengl", "direct3d11" → "opengles2").
    static QString SdlRenderDriver(const QString& videoDriverName);

    // --- integer keys ---
    int PlayBack = 0;
    int PlayNextMedia = 1;
    int ContinuePlayback = 1;  // a media player remembers where you were
    int RememberLastSelTracks = 0;
    int AutoCheckForUpdates = 1;
    int ToastNotifications = 1;
    int SearchForNetworkMetadata = 0;
    int EnableDetailedSeeking = 1;
    int EnableNotifySkypeMood = 0;
    int AutoScreenRotation = 1;
    int OSDWindow = 1;
    int EnableVideo = 1;
    int EnableAudio = 1;
    int EnableSubtitles = 1;
    int VideoAlwaysOnTop = 0;
    int GlobalHotKeys = 1;
    int VolumeMute = 0;
    int ExitEndOfPlaylist = 0;
    int Shuffle = 0;
    int FontStyle_Bold = 1;
    int FontStyle_Shadow = 0;
    int FontStyle_Italic = 0;
    int DisableGraphicalDisplay = 0;
    int OSDWindowFontBold = 0;
    int AutoSearchandDownloadSubs = 0;
    int PreferHearingImpairedSubs = 0;
    int SnapShotSequentialNumber = 0;
    int UseCustomLogo = 0;
    int EnablePlayPauseOnScreen = 0;
    int YouTubeOnlyAudio = 0;
    int YouTubeHighestResolution = 1;
    int AudioFloatSupport = 0;
    int URLAddtoPlaylist = 1;
    int EnableVideoRenderBatching = 1;
    int AllowNonSpecOptimizations = 0;
    int CodecGeneratePTS = 0;
    int FindStreamInfo = 1;
    int ThumbnailPreview = 1;
    int RenderVSync = 1;
    int PreferExternalSubtitles = 1;
    int EnableHwAccelThumnailMaker = 0;
    int HwAccelMode = 5;
    int WantedVideoIndex = -1;
    int WantedAudioIndex = -1;
    int WantedSubtitleIndex = -1;
    int SnapShotFileExtension = 0;
    int FontStyle_FontSize = 2;
    int FontStyle_OutlineThickness = 2;
    int FontStyle_Encoding = 0;
    int FontStyle_Justify = 0;
    int FontStyle_SubPos = 0;
    int SubtitleSearchLevel = 1;
    int MouseWheelAction = 1;
    int TimeMode = 0;
    int AudioDeviceIndex = 0;
    int nVolume = 128;
    int AudioShowMode = -1;
    int Repeat = 0;
    int AspectRatio = 1;
    int Flip = 0;
    int ScaleQuality = 1;
    int OSDWindowFontSize = 0;
    int SeekIncrVal = 10;
    int SubtitleDelayStep = 100;
    int AudioDelayStep = 100;  // milliseconds
    int DeinterlaceMode = 0;   // 0 auto, 1 on, 2 off
    int NormalizeVolume = 0;
    int ToneMapHDR = 1;
    int StreamLowresVal = 0;
    int DropFrames = 0;
    int DecoderReorderPTS = 0;
    int InfiniteBuffer = 0;

    // --- colours (COLORREF, 0x00BBGGRR) ---
    int CustomTheme_TextClr = 0xFFFFFF;
    int CustomTheme_BkClr = 0x696969;
    int CustomTheme_StatusBarBkClr = 0xB48246;
    int CustomTheme_StatusBarTextClr = 0xFAFAFF;
    int CustomTheme_AutoHideBtnBkClr = 0xB48246;
    int CustomTheme_AutoHideBtnTextClr = 0xFAFAFF;
    int CustomTheme_DisabledTextClr = 0xD3D3D3;
    int CustomTheme_GradientStartClr = 0xD3D3D3;
    int CustomTheme_GradientFinishClr = 0xD3D3D3;
    int CustomTheme_HightlightMenuItemClr = 0x808080;
    int CustomTheme_HightlightTextClr = 0xFAFAFF;
    int CustomTheme_SliderChannelClr = 0xF0FAFF;
    int CustomTheme_SliderChannelProgressClr = 0xFAFAFF;
    int CustomTheme_SliderThumbFillClr = 0x696969;
    int CustomTheme_SliderThumbLineClr = 0xFAFAFF;
    int CustomTheme_TooltipBkClr = 0x696969;
    int CustomTheme_TooltipTextClr = 0xFAFAFF;
    int CustomTheme_CaptionBkClr = 0xB48246;
    int CustomTheme_CaptionTextClr = 0xFAFAFF;
    int FontStyle_TextColor = 0xFFFFFF;
    int FontStyle_OutlineColor = 0x000000;

    // --- strings ---
    QString SnapShotFilePath;
    QString SnapShotPrefix = QStringLiteral("plm_snap-");
    QString FontStyle_FontName = QStringLiteral("Arial");
    QString FontStyle_EncodingName;
    QString SubtitleSearchFilter = QStringLiteral("srt,ass,ssa,idx,sub");
    QString SubtitleSearchPaths = QStringLiteral("./,./Subtitles,./Subs");  // "\\" is read too
    QString OSDWindowFont = QStringLiteral("Segoe UI");
    QString IgnoreWordsSubs;
    QString LanguagePreferenceSubs;
    QString SubsSaveFolderName = QStringLiteral("Subs");
    // The OpenSubtitles.com API key in the stored (encrypted) form of the service passwords.
    QString SubsRestApiKey;
    QString SubsSubtitleProviders =
        QStringLiteral("<|OpenSubtitles|||1|1|><|podnapisi|||0|0|><|SubDB|||0|1|><|turkcealtyazi|||0|0|>");
    QString CustomLogoPath;
    QString PreferredAudioLang;
    QString PreferredSubLang;
    QString AudioDriverName = QStringLiteral("wasapi");
    QString VideoDriverName = QStringLiteral("direct3d");
    QString YouTubeVideoResolution = QStringLiteral("720");
    QString YouTubeAudioQuality = QStringLiteral("128");
    QString ExcludeExtList;

    // --- never stored ---
    int AfterPlaybackAction = 0;  // "After playback" menu choice, 0 to 8

private:
    bool m_loaded = false;
};
