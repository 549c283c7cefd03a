// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands/command_table.h"

#include <algorithm>
#include <array>
#include <iterator>

#include <QCoreApplication>

#include "app/commands/command_ids.h"

namespace {

using namespace CommandId;
// Commands without a shortcut carry Key_unknown as their key, so code reading the table must treat
// this value as "no key" rather than as a real key.
constexpr QKeyCombination kNoKey{Qt::Key_unknown};
// Short aliases keep the table rows readable; kCheck marks a toggle item that shows its own on or
// off state.
constexpr auto kCheck = CommandCheck::Check;
// kRadio marks an item that is one choice among the other rows sharing its group, so checking one
// is meant to clear the rest of that group.
constexpr auto kRadio = CommandCheck::Radio;

// Each helper builds a key combination at compile time so it can sit inside the constexpr table;
// Ctrl(Qt::Key_O) is Ctrl+O.
constexpr QKeyCombination Ctrl(Qt::Key key)
{
    return Qt::CTRL | key;
}
// Both modifiers together, e.g. CtrlShift(Qt::Key_F) for opening a folder.
constexpr QKeyCombination CtrlShift(Qt::Key key)
{
    return Qt::CTRL | Qt::SHIFT | key;
}
// Shift is what tells the subtitle-move keys apart from the plain Up and Down volume keys.
constexpr QKeyCombination Shift(Qt::Key key)
{
    return Qt::SHIFT | key;
}
// A bare key with no modifier, such as Space for play and pause.
constexpr QKeyCombination Key(Qt::Key key)
{
    return QKeyCombination(key);
}
// The keypad modifier makes "Num +" a different combination from the plus on the main row; the
// bracket keys are the second binding for keyboards without a keypad.
constexpr QKeyCombination Keypad(Qt::Key key)
{
    return Qt::KeypadModifier | key;
}

// Marks each text for the translation tools under the "Pelmora" context but leaves it untranslated
// here. The text after a tab is the key label shown in the menu, and CommandMenuText later cuts it
// off.
#define T(text) QT_TRANSLATE_NOOP("Pelmora", text)

// Sorted by number (checked by the tests and at first use).
constexpr CommandInfo kCommands[] = {
    {kAspectFirst + 0, T("Fit to window"), kNoKey, kRadio, kGroupAspect},
    {kAspectFirst + 1, T("Default"), kNoKey, kRadio, kGroupAspect},
    {kAspectFirst + 2, T("1:1"), kNoKey, kRadio, kGroupAspect},
    {kAspectFirst + 3, T("4:3"), kNoKey, kRadio, kGroupAspect},
    {kAspectFirst + 4, T("16:9"), kNoKey, kRadio, kGroupAspect},
    {kAspectFirst + 5, T("16:10"), kNoKey, kRadio, kGroupAspect},
    {kAspectFirst + 6, T("2:1"), kNoKey, kRadio, kGroupAspect},
    {kAspectLast, T("5:4"), kNoKey, kRadio, kGroupAspect},
    {kFlipFirst + 0, T("None"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 1, T("Horizontal 45\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 2, T("Horizontal 90\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 3, T("Horizontal 135\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 4, T("Flip vertically"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 5, T("Horizontal 225\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 6, T("Horizontal 270\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 7, T("Horizontal 315\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 8, T("Vertical 45\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 9, T("Vertical 90\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 10, T("Vertical 135\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 11, T("Flip horizontally"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 12, T("Vertical 225\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 13, T("Vertical 270\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 14, T("Vertical 315\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 15, T("Rotate 90\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 16, T("Rotate 180\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kFlipFirst + 17, T("Rotate 270\u00b0"), kNoKey, kRadio, kGroupFlip},
    {kScaleQualityFirst + 0, T("Nearest pixel"), kNoKey, kRadio, kGroupScaleQuality},
    {kScaleQualityFirst + 1, T("Linear"), kNoKey, kRadio, kGroupScaleQuality},
    {kScaleQualityFirst + 2, T("Best"), kNoKey, kRadio, kGroupScaleQuality},
    {kLanguage, T("Language"), kNoKey},
    {kPrefShortcuts, T("Shortcuts"), kNoKey},
    {kPrefGeneral, T("General\tCtrl+P"), Ctrl(Qt::Key_P)},
    {kPrefVideo, T("Video"), kNoKey},
    {kFullScreen, T("&Full screen\tF"), Key(Qt::Key_F), kCheck},
    {kPrefAudio, T("Audio"), kNoKey},
    {kPrefOthers, T("Others"), kNoKey},
    {kPrefFont, T("Font\tCtrl+F"), Ctrl(Qt::Key_F)},
    {kLogMessage, T("Log"), kNoKey},
    {kPlaylist, T("Playlist\tCtrl+L"), Ctrl(Qt::Key_L), kCheck},
    {kAddSubtitleFile, T("&Add subtitle file"), kNoKey},
    {kClearRecentList, T("Clear recent files list"), kNoKey},
    {kVolumeUp, T("Increase volume level\t&Up"), Key(Qt::Key_Up)},
    {kJumpForward, T("Jump forward\tRight"), Key(Qt::Key_Right)},
    {kJumpBackward, T("Jump backward\tLeft"), Key(Qt::Key_Left)},
    {kVolumeDown, T("Decrease volume level\t&Down"), Key(Qt::Key_Down)},
    {kPlayPause, T("&Play/Pause\tSpace"), Key(Qt::Key_Space)},
    {kMute, T("&Mute\tM"), Key(Qt::Key_M), kCheck},
    {kStop, T("&Stop\tS"), Key(Qt::Key_S)},
    {kStepFrame, T("Step to next frame\tE"), Key(Qt::Key_E)},
    {kToggleRepeat, T("Toggle repeat\tR"), Key(Qt::Key_R), CommandCheck::None, kGroupNone, false},
    {kToggleShuffle, T("Toggle shuffle\tT"), Key(Qt::Key_T), CommandCheck::None, kGroupNone, false},
    {kPrevious, T("P&revious\tP"), Key(Qt::Key_P)},
    {kNext, T("&Next\tN"), Key(Qt::Key_N)},
    {kPreviousChapter, T("Previous chapter\tPage down"), Key(Qt::Key_PageDown)},
    {kNextChapter, T("Next chapter\tPage up"), Key(Qt::Key_PageUp)},
    {kLeaveFullScreen, T("Leave full screen\tEsc"), Key(Qt::Key_Escape), CommandCheck::None, kGroupNone, false},
    {kOpenNetworkStream, T("Open &network stream...\tCtrl+N"), Ctrl(Qt::Key_N)},
    {kOpenClipboardStream, T("Open network stream from &clipboard...\tCtrl+V"), Ctrl(Qt::Key_V)},
    {kOpenMultipleFiles, T("Open &multiple files...\tCtrl+Shift+O"), CtrlShift(Qt::Key_O)},
    {kRecord, T("Record\tCtrl+R"), Ctrl(Qt::Key_R)},
    {kOpenFolder, T("Open &folder...\tCtrl+Shift+F"), CtrlShift(Qt::Key_F)},
    {kSavePlaylist, T("&Save playlist to file...\tCtrl+S"), Ctrl(Qt::Key_S)},
    {kOpenCaptureDevice, T("Open capture &device...\tCtrl+C"), Ctrl(Qt::Key_C)},
    {kClearPlaylist, T("Clear playlist\tCtrl+W"), Ctrl(Qt::Key_W), CommandCheck::None, kGroupNone, false},
    {kExitEndOfPlaylist, T("Exit at the end of playlist"), kNoKey, kCheck},
    {kMediaInformation, T("Media Information\tCtrl+M"), Ctrl(Qt::Key_M)},
    {kDefaultAppView, T("Default app view..."), kNoKey},
    {kPrefAppearance, T("Appearance"), kNoKey},
    {kSubtitleUp, T("Move subtitle up\tShift+Up"), Shift(Qt::Key_Up), CommandCheck::None, kGroupNone, false},
    {kSubtitleDown, T("Move subtitle down\tShift+Down"), Shift(Qt::Key_Down), CommandCheck::None, kGroupNone, false},
    {kVisualNone, T("None"), kNoKey, kRadio, kGroupVisual},
    {kVisualWaves, T("Waves"), kNoKey, kRadio, kGroupVisual},
    {kVisualSpectrum, T("RDFT"), kNoKey, kRadio, kGroupVisual},
    {kSnapshotFrame, T("Current frame\tCtrl+H"), Ctrl(Qt::Key_H)},
    {kSnapshotWindow, T("Application window\tCtrl+G"), Ctrl(Qt::Key_G)},
    {kSpeedFirst + 0, T("0.25X (Slower)"), kNoKey, kRadio, kGroupSpeed},
    {kSpeedFirst + 1, T("0.50X (Slow)"), kNoKey, kRadio, kGroupSpeed},
    {kSpeedFirst + 2, T("1.0X (Normal)"), kNoKey, kRadio, kGroupSpeed},
    {kSpeedFirst + 3, T("2.0X (Fast)"), kNoKey, kRadio, kGroupSpeed},
    {kSpeedFirst + 4, T("4.0X (Faster)"), kNoKey, kRadio, kGroupSpeed},
    {kSaveRecentList, T("Save recent file list to file..."), kNoKey},
    {kAlwaysOnTop, T("Always on top"), kNoKey, kCheck},
    {kMenuBar, T("Menu bar"), kNoKey, kCheck},
    {kSubtitlesOnline, T("Check for subtitles online\tCtrl+D"), Ctrl(Qt::Key_D)},
    {kSpeedUp, T("Speed up\tNum +"), Keypad(Qt::Key_Plus), CommandCheck::None, kGroupNone, false},
    {kSpeedDown, T("Speed down\tNum -"), Keypad(Qt::Key_Minus), CommandCheck::None, kGroupNone, false},
    {kSpeedNormal, T("Normal speed\t="), Key(Qt::Key_Equal), CommandCheck::None, kGroupNone, false},
    {kUploadSubtitle, T("Upload subtitle\tCtrl+U"), Ctrl(Qt::Key_U)},
    {kShowTime, T("Show time\tI"), Key(Qt::Key_I), CommandCheck::None, kGroupNone, false},
    {kDisableVideo, T("Disable"), kNoKey, kCheck},
    {kDisableAudio, T("Disable"), kNoKey, kCheck},
    {kDisableSubtitle, T("Disable"), kNoKey, kCheck},
    {kMediaLocation, T("Media location"), kNoKey},
    {kPrefYouTube, T("YouTube\tCtrl+Y"), Ctrl(Qt::Key_Y)},
    {kAfterPlaybackFirst + 0, T("None"), kNoKey, kRadio, kGroupAfterPlayback},
    {kAfterPlaybackFirst + 1, T("Play next file in the folder"), kNoKey, kRadio, kGroupAfterPlayback},
    {kAfterPlaybackFirst + 2, T("Turn the monitor off"), kNoKey, kRadio, kGroupAfterPlayback},
    {kAfterPlaybackFirst + 3, T("Stand by"), kNoKey, kRadio, kGroupAfterPlayback},
    {kAfterPlaybackFirst + 4, T("Hibernate"), kNoKey, kRadio, kGroupAfterPlayback},
    {kAfterPlaybackFirst + 5, T("Shutdown"), kNoKey, kRadio, kGroupAfterPlayback},
    {kAfterPlaybackFirst + 6, T("Log off"), kNoKey, kRadio, kGroupAfterPlayback},
    {kAfterPlaybackFirst + 7, T("Lock"), kNoKey, kRadio, kGroupAfterPlayback},
    {kAfterPlaybackLast, T("Exit"), kNoKey, kRadio, kGroupAfterPlayback},
    {kZoomFirst + 0, T("25%"), kNoKey, kRadio, kGroupZoom},
    {kZoomFirst + 1, T("50%"), kNoKey, kRadio, kGroupZoom},
    {kZoomFirst + 2, T("100%"), kNoKey, kRadio, kGroupZoom},
    {kZoomFirst + 3, T("150%"), kNoKey, kRadio, kGroupZoom},
    {kZoomLast, T("200%"), kNoKey, kRadio, kGroupZoom},
    {kSubtitleDelayUp, T("Subtitle delay +\tH"), Key(Qt::Key_H), CommandCheck::None, kGroupNone, false},
    {kSubtitleDelayDown, T("Subtitle delay -\tG"), Key(Qt::Key_G), CommandCheck::None, kGroupNone, false},
    {kSnapshotWallpaper, T("Set desktop wallpaper"), kNoKey},
    {kEffects, T("Effects\tCtrl+E"), Ctrl(Qt::Key_E)},
    {kControlBar, T("Control bar"), kNoKey, kCheck},
    {kPrefSubtitle, T("Subtitle"), kNoKey},
    {kAbLoop, T("A-B loop\tL"), Key(Qt::Key_L), kCheck},
    {kAudioDelayUp, T("Audio delay +\tK"), Key(Qt::Key_K)},
    {kAudioDelayDown, T("Audio delay \u2212\tJ"), Key(Qt::Key_J)},
    {kAudioDelayReset, T("Reset audio delay"), kNoKey},
    {kDeinterlaceCycle, T("Deinterlace\tD"), Key(Qt::Key_D), CommandCheck::None, kGroupNone, false},
    {kDeinterlaceFirst + 0, T("Auto"), kNoKey, kRadio, kGroupDeinterlace},
    {kDeinterlaceFirst + 1, T("On"), kNoKey, kRadio, kGroupDeinterlace},
    {kDeinterlaceLast, T("Off"), kNoKey, kRadio, kGroupDeinterlace},
    {kNormalizeVolume, T("Normalize volume"), kNoKey, kCheck},
    {kToneMapHdr, T("Tone-map HDR"), kNoKey, kCheck},
    {kSecondarySubtitleNone, T("None"), kNoKey, kCheck},
    {kSpeedUpAlt, T("Speed up\t]"), Key(Qt::Key_BracketRight), CommandCheck::None, kGroupNone, false},
    {kSpeedDownAlt, T("Speed down\t["), Key(Qt::Key_BracketLeft), CommandCheck::None, kGroupNone, false},
    {kSpeedNormalAlt, T("Normal speed\tBackspace"), Key(Qt::Key_Backspace), CommandCheck::None, kGroupNone, false},
    {kKeyboardShortcuts, T("&Keyboard shortcuts"), kNoKey},
    {kOpenPlaylist, T("Open &playlist..."), kNoKey},
    {kOpenFile, T("&Open file...\tCtrl+O"), Ctrl(Qt::Key_O)},
    {kAbout, T("&About Pelmora..."), kNoKey},
    {kExit, T("E&xit\tCtrl+Q"), Ctrl(Qt::Key_Q)},
    {kStatusBar, T("&Status bar"), kNoKey, kCheck},
};

#undef T

// Indexed by id - kSpeedFirst, so the five values must stay in the order of the five speed rows
// (32967..32971); 32969 gives 1.0.
constexpr std::array<float, 5> kSpeeds{0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
// Indexed by id - kZoomFirst over 33005..33009, in the order of the zoom rows; 33008 gives 1.5.
constexpr std::array<float, 5> kZooms{0.25f, 0.5f, 1.0f, 1.5f, 2.0f};

}  // namespace

// The whole table in ascending command number, for callers that build menus or shortcut lists from
// every entry.
std::span<const CommandInfo> CommandTable()
{
    return kCommands;
}

// Binary search, which only works while kCommands stays sorted by id: an entry out of order can be
// missed even though it is present. Dynamic numbers such as a chapter's 20001 or a track's 10000 +
// position have no row and return nullptr. With two rows sharing a number, lower_bound finds the
// first.
const CommandInfo* FindCommand(int id)
{
    const auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), id,
                                     [](const CommandInfo& c, int wanted) { return c.id < wanted; });
    // lower_bound yields the first row whose id is not below the wanted one, so the equality test
    // is needed to reject a neighbour. For example, 32861 lands on 32864 (Mute) and gives nullptr.
    return (it != std::end(kCommands) && it->id == id) ? &*it : nullptr;
}

// The untranslated text exactly as written in the table, tab and key label included;
// "&Play/Pause\tSpace" comes back unchanged.
QString CommandSourceText(const CommandInfo& info)
{
    return QString::fromUtf8(info.text);
}

// Translates first and cuts afterwards, because a translation may place its tab elsewhere.
// "&Play/Pause\tSpace" becomes "&Play/Pause", and a text with no tab is returned whole. The &
// mnemonic markers are kept.
QString CommandMenuText(const CommandInfo& info)
{
    const QString text = QCoreApplication::translate("Pelmora", info.text);
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text : text.left(tab);
}

// The menu has no items for 32778 and 32779; "5:4" (32780) is the eighth value, 7.
int AspectValueOf(int id)
{
    // The seven menu numbers 32771..32777 map straight onto values 0..6; 32773 gives 2.
    if (id >= kAspectFirst && id <= kAspectFirst + 6) return id - kAspectFirst;
    // 32780 gives 7, and any other number, including the unused 32778 and 32779, gives -1.
    return id == kAspectLast ? 7 : -1;
}

// The inverse of AspectValueOf: values 0..6 map to 32771..32777 and 7 maps to 32780.
int AspectCommandOf(int value)
{
    // Value 3 gives 32774, the "4:3" row.
    if (value >= 0 && value <= 6) return kAspectFirst + value;
    // Any value outside 0..7 gives 0, which is not a command number in the table, so a caller can
    // check for it.
    return value == 7 ? kAspectLast : 0;
}

// A speed command maps to its multiplier, e.g. 32967 gives 0.25. Any other number gives 0.0, which
// no valid speed uses, so callers can tell a non-speed command apart.
float SpeedValueOf(int id)
{
    return (id >= kSpeedFirst && id <= kSpeedLast) ? kSpeeds[id - kSpeedFirst] : 0.0f;
}

float ZoomValueOf(int id)
{
    // Outside 33005..33009 the result is 1.0, the normal zoom, rather than a marker. A caller
    // therefore cannot tell a bad number from the 100% item (33007).
    return (id >= kZoomFirst && id <= kZoomLast) ? kZooms[id - kZoomFirst] : 1.0f;
}
