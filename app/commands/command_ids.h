// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Command numbers of the main window: menu 128, accelerator table 128, context menu 457, the
// control-bar buttons and the taskbar buttons all arrive as one of these.
namespace CommandId {

// Media menu
constexpr int kOpenFile = 57601;
constexpr int kOpenMultipleFiles = 32890;
constexpr int kOpenFolder = 32892;
constexpr int kOpenNetworkStream = 32882;
constexpr int kOpenClipboardStream = 32886;
constexpr int kOpenCaptureDevice = 32904;
constexpr int kOpenPlaylist = 33157;
constexpr int kSavePlaylist = 32893;
constexpr int kRecentFileFirst = 57616;
constexpr int kRecentFileLast = 57631;
constexpr int kSaveRecentList = 32973;
constexpr int kClearRecentList = 32850;
constexpr int kExitEndOfPlaylist = 32917;
constexpr int kExit = 57665;

// Playback menu
constexpr int kPlayPause = 32860;
constexpr int kStop = 32865;
constexpr int kNext = 32870;
constexpr int kPrevious = 32869;
constexpr int kRecord = 32891;
constexpr int kSpeedFirst = 32967;  // 0.25X
constexpr int kSpeedLast = 32971;   // 4.0X
constexpr int kProgramPlaceholder = 33014;
constexpr int kProgramBase = 40001;  // + stream index
constexpr int kChapterPlaceholder = 32962;
constexpr int kChapterBase = 20001;  // + chapter index
constexpr int kNextChapter = 32872;
constexpr int kPreviousChapter = 32871;
constexpr int kJumpForward = 32856;
constexpr int kJumpBackward = 32858;
constexpr int kStepFrame = 32866;
constexpr int kAfterPlaybackFirst = 32994;  // "None"
constexpr int kAfterPlaybackLast = 33002;   // "Exit"

// Video menu
constexpr int kDisableVideo = 32986;
constexpr int kTrackBase = 10000;  // + track-list position, for video, audio and subtitle tracks
constexpr int kVideoTrackPlaceholder = 32931;
constexpr int kAspectFirst = 32771;
constexpr int kAspectLast = 32780;
constexpr int kFlipFirst = 32782;
constexpr int kFlipLast = 32799;  // 32797-32799: plain turns of 90°, 180°, 270°
// What the Flip menu offers of the range (the other values stay readable from the settings).
constexpr int kFlipHorizontally = 32793;  // mirrored top to bottom, turned 180°
constexpr int kFlipVertically = 32786;    // mirrored left to right, turned 180°
constexpr int kScaleQualityFirst = 32800;
constexpr int kScaleQualityLast = 32802;
constexpr int kZoomFirst = 33005;
constexpr int kZoomLast = 33009;
constexpr int kFullScreen = 32810;
constexpr int kAlwaysOnTop = 32974;
constexpr int kSnapshotFrame = 32963;
constexpr int kSnapshotWindow = 32964;
constexpr int kSnapshotWallpaper = 33012;
constexpr int kEffects = 33015;

// Audio menu
constexpr int kDisableAudio = 32987;
constexpr int kAudioTrackPlaceholder = 32932;
constexpr int kAudioDevicePlaceholder = 32960;
constexpr int kAudioDeviceBase = 3000;  // + SDL playback device index
constexpr int kVisualNone = 32941;
constexpr int kVisualWaves = 32942;
constexpr int kVisualSpectrum = 32943;
constexpr int kVolumeUp = 32854;
constexpr int kVolumeDown = 32859;
constexpr int kMute = 32864;

// Subtitle menu
constexpr int kDisableSubtitle = 32988;
constexpr int kSubtitleTrackPlaceholder = 32933;
constexpr int kAddSubtitleFile = 32843;
constexpr int kSubtitlesOnline = 32976;
constexpr int kUploadSubtitle = 32982;

// Tools menu
constexpr int kLanguage = 32803;
constexpr int kLanguageBase = 28416;  // + index in the language list
constexpr int kLanguageLast = 28671;
constexpr int kLogMessage = 32833;
constexpr int kMediaInformation = 32918;
constexpr int kPrefGeneral = 32808;
constexpr int kPrefVideo = 32809;
constexpr int kPrefAudio = 32813;
constexpr int kPrefSubtitle = 33017;
constexpr int kPrefFont = 32829;
constexpr int kPrefShortcuts = 32806;
constexpr int kPrefAppearance = 32924;
constexpr int kPrefYouTube = 32990;
constexpr int kPrefOthers = 32822;

// View menu
constexpr int kPlaylist = 32836;
constexpr int kStatusBar = 59393;
constexpr int kMenuBar = 32975;
constexpr int kControlBar = 33016;
constexpr int kDefaultAppView = 32919;

// Help menu
constexpr int kAbout = 57664;
constexpr int kKeyboardShortcuts = 33153;  // the window listing every command and its keys

// Context menu only
constexpr int kMediaLocation = 32989;

// Accelerators and other sources without a menu item
constexpr int kLeaveFullScreen = 32876;
constexpr int kClearPlaylist = 32905;
constexpr int kSpeedUp = 32979;
constexpr int kSpeedNormal = 32981;
constexpr int kSpeedDown = 32980;
// Second keys of the speed commands, for keyboards without a keypad.
constexpr int kSpeedUpAlt = 33150;
constexpr int kSpeedDownAlt = 33151;
constexpr int kSpeedNormalAlt = 33152;
constexpr int kToggleRepeat = 32867;
constexpr int kToggleShuffle = 32868;
constexpr int kShowTime = 32984;
constexpr int kSubtitleDelayUp = 33010;
constexpr int kSubtitleDelayDown = 33011;
constexpr int kSubtitleUp = 32925;
constexpr int kSubtitleDown = 32926;

// Playback features
constexpr int kAbLoop = 33100;            // Playback menu, L
constexpr int kAudioDelayUp = 33101;      // Audio menu, K
constexpr int kAudioDelayDown = 33102;    // Audio menu, J
constexpr int kAudioDelayReset = 33103;   // Audio menu
constexpr int kDeinterlaceCycle = 33104;  // D
constexpr int kDeinterlaceFirst = 33105;  // Video menu: Auto, On, Off (the setting's values 0..2)
constexpr int kDeinterlaceLast = 33107;
constexpr int kNormalizeVolume = 33108;        // Audio menu
constexpr int kToneMapHdr = 33109;             // Video menu
constexpr int kSecondarySubtitleNone = 33110;  // Subtitle menu ▸ Secondary subtitle
constexpr int kSecondarySubtitleBase = 33111;  // + track-list position
constexpr int kSecondarySubtitleCount = 39;    // up to 33149

// Dynamic ranges (the command number carries an index).
constexpr int kTrackCount = 10000;
constexpr int kChapterCount = 8000;  // stays below the language numbers
constexpr int kProgramCount = 10000;
constexpr int kAudioDeviceCount = 1000;

inline bool IsTrack(int id)
{
    return id >= kTrackBase && id < kTrackBase + kTrackCount;
}
inline bool IsChapter(int id)
{
    return id >= kChapterBase && id < kChapterBase + kChapterCount;
}
inline bool IsProgram(int id)
{
    return id >= kProgramBase && id < kProgramBase + kProgramCount;
}
inline bool IsAudioDevice(int id)
{
    return id >= kAudioDeviceBase && id < kAudioDeviceBase + kAudioDeviceCount;
}
inline bool IsLanguage(int id)
{
    return id >= kLanguageBase && id <= kLanguageLast;
}
inline bool IsSecondarySubtitle(int id)
{
    return id >= kSecondarySubtitleBase && id < kSecondarySubtitleBase + kSecondarySubtitleCount;
}
inline bool IsRecentFile(int id)
{
    return id >= kRecentFileFirst && id <= kRecentFileLast;
}

}  // namespace CommandId
