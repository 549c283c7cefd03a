// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/command_line_parser.h"

// What carrying out a command line needs from the main frame.
class ICommandLineTarget {
public:
    virtual ~ICommandLineTarget() = default;

    virtual bool IsMuted() const = 0;
    virtual void ToggleMute() = 0;  // command 32864
    virtual int RepeatMode() const = 0;
    virtual void ToggleRepeat() = 0;
    virtual bool IsShuffle() const = 0;
    virtual void ToggleShuffle() = 0;
    virtual void SetVolume(int volume) = 0;
    // True while an engine exists that is not playing yet (a forwarded line is then dropped).
    virtual bool IsOpeningMedia() const = 0;
    virtual bool ExpandVideoSitePlaylist(const QString& url) = 0;
    virtual bool OpenByExtension(const QString& path) = 0;
    virtual void OpenMedia(const QString& media, int videoStream, int audioStream, int subtitleStream,
                           std::int64_t startTimeUs) = 0;
    virtual void AddSubtitleFile(const QString& path) = 0;
    virtual void ToggleFullScreen() = 0;
    virtual bool FileExists(const QString& path) const = 0;
    // Several files at once (a file manager's selection): added to the playlist, the first played.
    virtual void OpenSeveral(const QStringList& paths) = 0;
};

// Mute, repeat, shuffle, volume, open the media (several plain arguments: all of them), add the
// subtitle, full screen.
void CarryOutStartupCommandLine(const CCustomCommandLineInfo& info, ICommandLineTarget& target);

// Message 1027. Returns -1 when the line was dropped because a media is still being opened.
int CarryOutForwardedCommandLine(const std::vector<std::string>& argv, ICommandLineTarget& target);

// Seconds to microseconds, saturating.
std::int64_t StartTimeMicroseconds(std::int64_t seconds);
