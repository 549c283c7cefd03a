// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line_actions.h"

#include <limits>

#include "platform/path_is_url.h"

namespace {

// Each switch only ever turns its mode on: a toggle is sent just when the target is not in the
// asked state already. The unsigned cast turns a negative volume into a huge value, so the default
// -1 ("not given") is skipped and only 0..128 reaches SetVolume.
void PlaybackSwitches(const CommandLineValues& v, ICommandLineTarget& target)
{
    if (v.mute && !target.IsMuted()) target.ToggleMute();
    // Any nonzero repeat mode counts as on, so only mode 0 gets one toggle.
    if (v.repeat && target.RepeatMode() == 0) target.ToggleRepeat();
    if (v.shuffle && !target.IsShuffle()) target.ToggleShuffle();
    if (static_cast<unsigned>(v.volume) <= 128u) target.SetVolume(v.volume);
}

// A URL is first offered to video-site playlist expansion. A local path, when tryExtension is set,
// is first offered to opening by extension. If neither takes it, the media is opened directly with
// the stream numbers and the start time in microseconds.
void Open(const QString& media, const CommandLineValues& v, ICommandLineTarget& target, bool tryExtension)
{
    if (PathIsURL(media)) {
        if (target.ExpandVideoSitePlaylist(media)) return;
    } else if (tryExtension && target.OpenByExtension(media)) {
        return;
    }
    target.OpenMedia(media, v.videoStream, v.audioStream, v.subtitleStream, StartTimeMicroseconds(v.startTime));
}

// Two or more plain arguments and no "/f:" or "/n:": the selection goes to the playlist whole.
bool OpenedSeveral(const CommandLineValues& v, bool mediaFromSwitch, ICommandLineTarget& target)
{
    // A "/f:" or "/n:" media takes precedence, so plain arguments are then never opened as a group
    // here.
    if (mediaFromSwitch || v.plainArguments.size() < 2) return false;
    QStringList paths;
    for (const std::string& arg : v.plainArguments) paths << QString::fromStdString(arg);
    target.OpenSeveral(paths);
    return true;
}

}  // namespace

std::int64_t StartTimeMicroseconds(std::int64_t seconds)
{
    // Largest second count whose microsecond value fits in int64 (about 9.22e12). For example,
    // 1e13 seconds gives kLimit * 1000000 instead of overflowing.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1000000;
    if (seconds > kLimit) return kLimit * 1000000;
    if (seconds < -kLimit) return -kLimit * 1000000;
    return seconds * 1000000;
}

void CarryOutStartupCommandLine(const CCustomCommandLineInfo& info, ICommandLineTarget& target)
{
    PlaybackSwitches(info, target);
    if (!info.media.empty() && !OpenedSeveral(info, info.mediaFromSwitch, target))
        Open(QString::fromStdString(info.media), info, target, true);
    if (!info.subtitle.empty()) target.AddSubtitleFile(QString::fromStdString(info.subtitle));
    if (info.fullScreen) target.ToggleFullScreen();
}

int CarryOutForwardedCommandLine(const std::vector<std::string>& argv, ICommandLineTarget& target)
{
    // Returning before parsing drops the whole forwarded line, its switches included.
    if (target.IsOpeningMedia()) return -1;
    const ForwardedCommandLine line = ParseForwardedCommandLine(argv);
    PlaybackSwitches(line, target);
    bool subtitlePending = !line.subtitle.empty();
    if (line.mediaFromSwitch) {
        if (!line.media.empty()) {
            const QString media = QString::fromStdString(line.media);
            if (!PathIsURL(media) || !target.ExpandVideoSitePlaylist(media))
                target.OpenMedia(media, line.videoStream, line.audioStream, line.subtitleStream,
                                 StartTimeMicroseconds(line.startTime));
        }
    } else if (subtitlePending) {
        target.AddSubtitleFile(QString::fromStdString(line.subtitle));
        subtitlePending = false;
    } else if (!OpenedSeveral(line, false, target) && !line.firstArgument.empty()) {
        const QString first = QString::fromStdString(line.firstArgument);
        // Argument 1 is taken whatever its form. It is opened only when it names an existing file
        // or a capture input.
        if (target.FileExists(first) || IsCaptureInputName(line.firstArgument)) Open(first, line, target, true);
    }
    if (subtitlePending) target.AddSubtitleFile(QString::fromStdString(line.subtitle));
    if (line.fullScreen) target.ToggleFullScreen();
    return 0;
}
