// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include "subtitles/provider_registry.h"

class CAppSettings;
class CKeyboardManager;

// What the preference pages need of the main window and the running media. The pages write the
// settings object; these calls push what can change at run time.
class IPreferencesHost {
public:
    virtual ~IPreferencesHost() = default;

    virtual CAppSettings& Settings() = 0;
    // The data folder (start-up INI file); empty when it cannot be found.
    virtual QString DataFolder() const = 0;
    virtual QStringList AudioDevices() const = 0;
    virtual CKeyboardManager& Keyboard() = 0;
    // The online subtitle services in the user's order (shared with the workers).
    virtual SubtitleProviderList SubtitleProviders() const = 0;

    virtual void SetAutomaticUpdateCheck(bool on) = 0;
    virtual void SetAccurateSeek(bool on) = 0;
    virtual void SetAlwaysOnTop(bool on) = 0;
    virtual void SetScaleQuality(int quality) = 0;
    virtual void SetAspectMode(int mode) = 0;
    // A command of the main window (the audio device items: 3000 + index).
    virtual void FrameCommand(int id) = 0;
    virtual void SetVisualMode(int mode) = 0;
    // Charset detection, charset, style and offset of the subtitles to the open media.
    virtual void ResendSubtitleSettings() = 0;
    virtual void ApplyTheme() = 0;
    virtual void EnableOSD(bool on) = 0;
    virtual void SetGlobalHotKeys(bool on) = 0;
    virtual void SetMessengerMood(bool on) = 0;
    // The subtitle services' copy of the settings after a change of the service list.
    virtual void SubtitleSettingsChanged() = 0;
    // The idle picture after a change of the custom logo.
    virtual void RepaintLogo() = 0;
};
