// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include <QDBusConnection>
#include <QObject>

#include "platform/mpris_service.h"

class CAppSettings;
class CDesktopNotifications;
class CLauncherEntry;
class CMediaHotKeys;
class IMainWindow;

// The main window on the desktop: its remote control on the session bus, the progress on its
// launcher entry, the notification when a media starts while it is minimised, and the media keys
// grabbed on the X server. The frame tells it when something may have changed; it works out what
// did and tells the desktop.
class CDesktopIntegration : public QObject, public IMprisPlayer {
    Q_OBJECT
public:
    CDesktopIntegration(IMainWindow& frame, CAppSettings& settings, const QDBusConnection& bus);
    ~CDesktopIntegration() override;
    Q_DISABLE_COPY_MOVE(CDesktopIntegration)

    // Play state, media, volume, repeat or shuffle may have changed.
    void Refresh();
    // A media began to play (after Refresh): notification when the window is minimised.
    void PlaybackStarted();
    // The seek bar's position (0..32767) while playing.
    void ShowProgress(int seekBarValue);
    void SeekDone(int seconds);
    // Grabs or releases the media keys by `GlobalHotKeys`.
    void ApplyHotKeys();
    // The window closes: keys released, launcher entry cleared.
    void Closing();

    const CMprisService& Mpris() const { return *m_mpris; }

    // IMprisPlayer
    void Raise() override;
    void Quit() override;
    void PlayPause() override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void Next() override;
    void Previous() override;
    void SeekBy(qlonglong offsetUs) override;
    void SeekTo(qlonglong positionUs) override;
    void OpenUri(const QString& uri) override;
    void SetVolume(double volume) override;
    void SetLoopStatus(const QString& status) override;
    void SetShuffle(bool on) override;
    qlonglong PositionUs() const override;

private:
    MprisStatus CurrentStatus() const;
    bool Paused() const;
    // The notification picture: img/PelmoraToast.png beside the program or in ../share/pelmora.
    static QString ToastPicture();

    IMainWindow& m_frame;
    CAppSettings& m_settings;
    std::unique_ptr<CMprisService> m_mpris;
    std::unique_ptr<CLauncherEntry> m_launcher;
    std::unique_ptr<CDesktopNotifications> m_notifications;
    std::unique_ptr<CMediaHotKeys> m_hotKeys;
};
