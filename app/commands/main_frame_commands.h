// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

#include "app/commands/command_target.h"
#include "app/dialogs/video_visual_effects_dlg.h"
#include "app/commands/pelmora_command_engine.h"

class CAppSettings;
class CCommandHandlers;
class CCommandUpdate;
class CMainMenu;
class IAppServices;
class IMainWindow;
class ThumbnailWindow;

namespace MediaPlayer {
class Pelmora;
}

// The command layer installed on the main window: the window's side of ICommandTarget, the menu
// bar, the view's context menu and the keyboard shortcuts.
class CMainFrameCommands : public ICommandTarget {
public:
    CMainFrameCommands(IMainWindow& frame, IAppServices& app, CAppSettings& settings);
    ~CMainFrameCommands() override;
    Q_DISABLE_COPY_MOVE(CMainFrameCommands)

    void Execute(int id);
    // The engine of the moment (null when nothing is open); the frame calls this on every open and close.
    void SetEngine(MediaPlayer::Pelmora* engine);
    CCommandHandlers& Handlers() { return *m_handlers; }
    CMainMenu& Menu() { return *m_menu; }

    // ICommandTarget
    ICommandEngine* CommandEngine() override;
    CAppSettings& Settings() override { return m_settings; }
    QString CurrentPath() const override;
    bool OpenMedia(const QString& path, int playlistItem) override;
    void CloseMedia(bool ended) override;
    bool OpenByExtension(const QString& path, bool play, bool allowSubtitles) override;
    bool AddSubtitleFile(const QString& path, int position, bool withMessage) override;
    int PlaylistCount() const override;
    int PlaylistCurrentItem(QString* path) const override;
    void PlayNext() override;
    void PlayPrevious() override;
    void ClearPlaylist() override;
    void PlaylistSettingsChanged() override;
    QStringList RecentFiles() const override;
    QStringList AudioDevices() const override;
    std::vector<int> InterfaceLanguages() const override;
    int CurrentLanguage() const override;
    void StoreLanguage(int langId) override;
    bool IsFullScreen() const override;
    bool IsBarVisible(int commandId) const override;
    void SetAlwaysOnTop(bool onTop) override;
    void ShowOSD(const QString& text) override;
    void ShowInformation(const QString& text) override;
    void RefreshStatus() override;
    void Repaint() override;
    void ShowVolume(int volume) override;
    void ShowButtons() override;
    void StartThumbnails(int videoStream) override;
    void StopThumbnails() override;
    QString VideosFolder() const override;
    void FrameCommand(int id) override;

    // The record button and a recording that ended by itself (main_frame_recording.cpp).
    void ShowRecordingState();
    // Values of the effects dialog (they only seed it: a new media starts without effects).
    CVideoVisualEffectsDlg::Values EffectValues() const { return m_effectValues; }

private:
    // Snapshots (main_frame_recording.cpp): the next file name, the picture, the window.
    QString NextSnapshotPath();
    void SnapshotOfPicture(bool asWallpaper);
    void SnapshotOfWindow();
    void ShowSaved(const QString& path);

    QString AskForPlaylistFile();
    void ShowEffectsDialog();
    void ResetAppView();

    IMainWindow& m_frame;
    IAppServices& m_app;
    CAppSettings& m_settings;
    CPelmoraCommandEngine m_engine;
    std::unique_ptr<CCommandHandlers> m_handlers;
    std::unique_ptr<CCommandUpdate> m_update;
    std::unique_ptr<CMainMenu> m_menu;
    std::unique_ptr<ThumbnailWindow> m_thumbnails;  // the seek bar's preview of the open media
    bool m_recordingShown = false;
    CVideoVisualEffectsDlg::Values m_effectValues;
};
