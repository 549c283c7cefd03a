// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

class CObjectHolder;
class CPelmoraView;
class CPlayList;
class QMainWindow;

namespace MediaPlayer {
class Pelmora;
}

// What the command layer needs of the main window; the commands never see the window's class.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;

    virtual QMainWindow& Window() = 0;
    virtual CPelmoraView& View() = 0;
    virtual CObjectHolder& ControlBar() = 0;
    virtual CPlayList& PlayList() = 0;
    virtual QString CurrentMedia() const = 0;
    virtual bool IsFullScreen() const = 0;
    virtual bool IsPlaylistPaneVisible() const = 0;
    virtual void TogglePlaylistPane() = 0;
    virtual void OnCommand(int command) = 0;
    virtual bool OpenMedia(const QString& path, int videoStream, int audioStream, int subtitleStream,
                           std::int64_t startTimeUs, int playlistItem) = 0;
    virtual void CloseMedia(bool ended) = 0;
    virtual bool OpenByExtension(const QString& path, bool play, bool allowSubtitles) = 0;
    virtual bool AddSubtitleFile(const QString& path, int position, bool withMessage) = 0;
    virtual void SetVolume(int volume) = 0;
    virtual void ShowStreamInfo() = 0;
    virtual void SyncPlaylistSettings() = 0;
    // The control bar's buttons from the settings and the engine's play state.
    virtual void ShowControlState() = 0;
    // The theme colours of the settings on the sliders, the playlist and the subtitles.
    virtual void ApplyTheme() = 0;
    // The open dialogs and information windows.
    virtual void OpenMultipleFiles(bool play) = 0;
    virtual void OpenFolder(bool play) = 0;
    virtual void OpenPlaylistFile() = 0;
    virtual void OpenNetworkStream() = 0;
    virtual void OpenClipboardStream() = 0;
    virtual void OpenCaptureDevice() = 0;
    virtual void ShowMediaInformation() = 0;
    virtual void ShowAbout() = 0;
    virtual void ShowKeyboardShortcuts() = 0;
    virtual void ShowLogWindow() = 0;
    // The online subtitle windows.
    virtual void ShowOnlineSubtitles() = 0;
    virtual void ShowSubtitleUpload() = 0;
    // The engine playing now (null when none) and the number that tells engines apart.
    virtual MediaPlayer::Pelmora* Engine() const = 0;
    virtual std::uintptr_t EngineSerial() const = 0;
    virtual QString DisplayName() const = 0;
    // Files added as a drop adds them; an address opened as the network stream dialog opens it.
    virtual void DropFiles(const QStringList& paths) = 0;
    virtual void OpenUrl(const QString& address) = 0;
    // The preferences sheet on one of its pages (0 to 8).
    virtual void ShowPreferences(int page) = 0;
    // Keeps the window above the others or not.
    virtual void SetAlwaysOnTop(bool onTop) = 0;
};
