// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frame/stream_info.h"

#include "engine/pelmora.h"

QString StreamInfoText(const MediaPlayer::Pelmora& engine)
{
    // One track record serves both lookups; when the video track is found its text wins, so a file
    // with picture and sound shows e.g. "1920 x 1080 [23.976]".
    MediaPlayer::CStreamList track;
    const int video = engine.CurrentTrack(MediaPlayer::kTrackVideo);
    if (video >= 0 && engine.Tracks().Get(video, &track))
        return QString::asprintf("%d x %d [%.3f]", track.width, track.height, track.frame_rate);
    const int audio = engine.CurrentTrack(MediaPlayer::kTrackAudio);
    // Reached when there is no video track or its lookup fails; a negative index means no current
    // track.
    if (audio >= 0 && engine.Tracks().Get(audio, &track))
        return QString::asprintf("%d Ch : %d Hz", track.channels, track.sample_rate);
    return QString();
}
