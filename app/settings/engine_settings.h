// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include <QString>

#include "engine/pelmora_options.h"
#include "media/subtitle_style.h"

class CAppSettings;

// What a new engine gets from the settings before it opens.
namespace EngineSettings {

// Every option the engine copies in (speed, volume and the other setters are applied separately).
MediaPlayer::PelmoraOptions OptionsFrom(const CAppSettings& settings, float zoom);

// The subtitle look: sizes 10/15/20/25/30 by index, weight 1000 or 200, shadow 3 or 0.
MediaPlayer::SubtitleStyle SubtitleStyleFrom(const CAppSettings& settings);

// "U", "U,S" or "S": ISO 639-2 codes of the user's and the system's interface languages.
QString InterfaceLanguageList();
// `setting` followed by `uiList`, joined with a comma when both are non-empty.
std::string JoinLanguages(const QString& setting, const QString& uiList);

}  // namespace EngineSettings
