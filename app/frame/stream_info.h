// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace MediaPlayer {
class Pelmora;
}

// The second status pane's text for the current tracks: "%d x %d [%.3f]" for a video track,
// otherwise "%d Ch : %d Hz" for an audio track; empty when the engine has neither.
QString StreamInfoText(const MediaPlayer::Pelmora& engine);
