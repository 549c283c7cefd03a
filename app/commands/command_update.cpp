// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands/command_update.h"

#include <cmath>

#include "app/settings/app_settings.h"
#include "app/commands/command_handlers.h"
#include "app/commands/command_ids.h"
#include "app/commands/command_table.h"
#include "platform/path_is_url.h"

using namespace CommandId;

namespace {

// Two speeds or zooms count as the same when they differ by less than 0.001, so a float that has
// been through arithmetic still matches its table value. For example, 1.2496 and 1.25 differ by
// 0.0004 and match, while 1.24 and 1.25 do not.
bool Same(float a, float b)
{
    return std::fabs(a - b) < 0.001f;
}

}  // namespace

CCommandUpdate::CCommandUpdate(ICommandTarget& target, const CCommandHandlers& handlers)
    : m_target(target), m_handlers(handlers)
{}

// The window-level fields are filled before the engine check, so they hold real values even when
// no media is open.
CommandContext CCommandUpdate::Gather() const
{
    CommandContext context;
    context.fullScreen = m_target.IsFullScreen();
    context.urlPath = PathIsURL(m_target.CurrentPath());
    context.playlistCount = m_target.PlaylistCount();
    context.speed = m_handlers.Speed();
    context.zoom = m_handlers.Zoom();
    context.recentCount = static_cast<int>(m_target.RecentFiles().size());
    const ICommandEngine* engine = m_target.CommandEngine();
    // Without an engine the context keeps its defaults: hasEngine and open are false, every
    // current[] is -1 and every trackCount[] is 0.
    if (!engine) return context;
    context.hasEngine = true;
    context.open = engine->IsOpen();
    context.attachedPicture = engine->HasAttachedPicture();
    context.canRecord = engine->CanRecord();
    context.secondarySubtitle = engine->SecondarySubtitle();
    // The loop shows as set only when both ends are numbers, because the engine does not loop on a
    // start alone.
    context.abLoop = !std::isnan(engine->AbLoopStart()) && !std::isnan(engine->AbLoopEnd());
    const auto tracks = engine->Tracks();
    for (const CommandTrack& track : tracks) {
        // Entries whose media type lies outside 0..3 are not counted, which keeps the array index
        // in bounds.
        if (track.mediaType >= 0 && track.mediaType < 4) ++context.trackCount[track.mediaType];
    }
    // Only video, audio and subtitle are asked for, so current[2] always stays -1.
    for (int type : {0, 1, 3}) {
        const int position = engine->CurrentTrack(type);
        // An out-of-range position from the engine becomes -1, which makes the tracks[] lookups
        // below safe to index. For example, position 5 with 3 tracks becomes -1.
        context.current[type] = (position >= 0 && position < static_cast<int>(tracks.size())) ? position : -1;
    }
    // With no current video the frame rate stays 0, and that keeps step frame disabled.
    if (context.current[0] >= 0) context.videoFrameRate = tracks[context.current[0]].frameRate;
    if (context.current[3] >= 0) context.externalSubtitle = !tracks[context.current[3]].externalFile.empty();
    return context;
}

// Speed items apply only while some video or audio track plays; a file with only subtitles, or no
// engine at all, disables the whole popup.
bool CCommandUpdate::SpeedMenuEnabled(const CommandContext& context)
{
    return context.hasEngine && (context.current[0] >= 0 || context.current[1] >= 0);
}

// Each value range is tested first and returns early; those items stay enabled and are checked
// against the setting or value they stand for. Ids in no range and in no switch case come back
// enabled and unchecked.
CommandState CCommandUpdate::StateOf(const CommandContext& c, int id) const
{
    const CAppSettings& settings = m_target.Settings();
    const bool video = c.hasEngine && c.current[0] >= 0;
    const bool videoNotCover = video && !c.attachedPicture;
    CommandState state;

    // AspectValueOf gives -1 outside the aspect range, so any value of 0 or more both selects the
    // range and is the value to compare.
    if (AspectValueOf(id) >= 0) {
        state.checked = settings.AspectRatio == AspectValueOf(id);
        return state;
    }
    // An item's offset from the first of its range is the setting value. For example, kFlipFirst +
    // 2 is checked when settings.Flip is 2; the ranges below follow the same rule.
    if (id >= kFlipFirst && id <= kFlipLast) {
        state.checked = settings.Flip == id - kFlipFirst;
        return state;
    }
    if (id >= kScaleQualityFirst && id <= kScaleQualityLast) {
        state.checked = settings.ScaleQuality == id - kScaleQualityFirst;
        return state;
    }
    if (id >= kZoomFirst && id <= kZoomLast) {
        state.checked = Same(c.zoom, ZoomValueOf(id));
        return state;
    }
    if (id >= kAfterPlaybackFirst && id <= kAfterPlaybackLast) {
        state.checked = settings.AfterPlaybackAction == id - kAfterPlaybackFirst;
        return state;
    }
    if (id >= kDeinterlaceFirst && id <= kDeinterlaceLast) {
        state.checked = settings.DeinterlaceMode == id - kDeinterlaceFirst;
        return state;
    }
    // A disabled speed item is never shown checked, even when the stored speed matches it.
    if (id >= kSpeedFirst && id <= kSpeedLast) {
        state.enabled = SpeedMenuEnabled(c);
        state.checked = state.enabled && Same(c.speed, SpeedValueOf(id));
        return state;
    }

    switch (id) {
        case kRecord:
            state.enabled = c.open && c.canRecord;
            break;
        case kStop:
        case kPreviousChapter:
        case kNextChapter:
        case kJumpForward:
        case kJumpBackward:
        case kMediaInformation:
        case kMediaLocation:
            state.enabled = c.open;
            break;
        case kPrevious:
        case kNext:
            state.enabled = c.playlistCount >= 1;
            break;
        case kSnapshotFrame:
        case kSnapshotWallpaper:
            state.enabled = video;
            break;
        case kEffects:
            state.enabled = c.open && video;
            break;
        case kStepFrame:
            // Stepping needs a known frame rate; a video entry that reports 0 disables it.
            state.enabled = video && c.videoFrameRate > 0;
            break;
        case kFullScreen:
            // Full screen stays enabled while the window is full screen, so the user can leave it
            // even after the video has closed.
            state.enabled = (c.open && video) || c.fullScreen;
            state.checked = c.fullScreen;
            break;
        case kPlaylist:
        case kStatusBar:
        case kMenuBar:
        case kControlBar:
            // Bar items are disabled in full screen, and their check reflects the widget's real
            // visibility rather than a setting.
            state.enabled = !c.fullScreen;
            state.checked = m_target.IsBarVisible(id);
            break;
        case kExitEndOfPlaylist:
            state.checked = settings.ExitEndOfPlaylist != 0;
            break;
        case kMute:
            state.checked = settings.VolumeMute != 0;
            break;
        case kAbLoop:
            state.enabled = c.open;
            state.checked = c.abLoop;
            break;
        case kAudioDelayUp:
        case kAudioDelayDown:
        case kAudioDelayReset:
            state.enabled = c.open && c.current[1] >= 0;
            break;
        case kNormalizeVolume:
            state.checked = settings.NormalizeVolume != 0;
            break;
        case kSecondarySubtitleNone:
            // "None" is checked with no engine as well, so exactly one secondary item looks
            // selected when nothing is open.
            state.checked = !c.hasEngine || c.secondarySubtitle < 0;
            break;
        case kToneMapHdr:
            state.checked = settings.ToneMapHDR != 0;
            break;
        case kClearRecentList:
        case kSaveRecentList:
            state.enabled = c.recentCount > 0;
            break;
        case kAlwaysOnTop:
            state.checked = settings.VideoAlwaysOnTop != 0;
            break;
        case kVisualNone:
            state.checked = settings.AudioShowMode == -1;
            break;
        case kVisualWaves:
            state.checked = settings.AudioShowMode == 1;
            break;
        case kVisualSpectrum:
            state.checked = settings.AudioShowMode == 2;
            break;
        case kDisableVideo:
        case kDisableAudio:
        case kDisableSubtitle: {
            // Maps the disable item to its media type: video 0, audio 1, subtitle 3. The item is
            // checked when no track of that type plays, and enabled only if the list has an entry
            // of that type.
            const int type = id == kDisableVideo ? 0 : (id == kDisableAudio ? 1 : 3);
            state.checked = c.current[type] < 0;
            state.enabled = c.trackCount[type] > 0;
            break;
        }
        case kAddSubtitleFile:
            // An attached picture (a cover image) counts as video for `video`, but not for the
            // subtitle items.
            state.enabled = videoNotCover;
            break;
        case kSubtitlesOnline:
            state.enabled = videoNotCover && !c.urlPath;
            break;
        case kUploadSubtitle:
            // Upload needs the current subtitle to come from an external file, and a local input.
            state.enabled = c.externalSubtitle && !c.urlPath;
            break;
        default:
            break;
    }
    return state;
}
