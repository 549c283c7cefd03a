#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QByteArray>
#include <QImage>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>

#include "app/command_line_actions.h"
#include "playlist/playlist_host.h"

class CAppSettings;
class CMainFrameCommands;
class CObjectHolder;
class CPelmoraApp;
class CPelmoraView;
class CPlayList;
class CPlayListView;
class CPowerSession;
class CPowerSessionActions;
class IPowerActions;
class QDockWidget;
class QLabel;

namespace MediaPlayer {
class Pelmora;
}

// The main window: owns the engine of the open media (one per media item), turns the engine's
// messages into window messages, and keeps the view, the control bar and the playlist in step.
class CMainFrame : public QMainWindow, public ICommandLineTarget, public IPlaylistHost {
    Q_OBJECT
public:
    CMainFrame(CPelmoraApp& app, CAppSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    QString CurrentMedia() const { return m_currentPath; }
    // The name shown for the open media: the playlist item's title or the file name.
    QString DisplayName() const { return m_displayName; }
    CPelmoraView& View() { return *m_view; }
    CObjectHolder& ControlBar() { return *m_controlBar; }
    CPlayList& PlayList() { return *m_playList; }
    // The docked playlist pane (main_frame_playlist.cpp).
    CPlayListView& PlayListView() { return *m_playlistView; }
    QDockWidget& PlayListPane() { return *m_playlistDock; }
    bool IsPlaylistPaneVisible() const;
    void TogglePlaylistPane();  // not in full screen
    CMainFrameCommands& Commands() { return *m_commands; }
    QLabel& MediaInfoPane() { return *m_infoPane; }
    // The open media's picture size and rate, or its audio format, into that pane; an engine
    // without either leaves the pane as it is.
    void ShowStreamInfo();

    // The view's SDL window (shows SDL's error text and fails like window creation would).
    bool CreateVideoWindow(QString* error);
    // Gives the SDL window up while SDL and the native window still exist.
    void ReleaseVideoWindow();
    // Full screen as the frame made it (also where no window manager honours the request).
    bool IsFullScreen() const { return m_fullScreen; }
    // The seek bar's position (0 to 32767) for a position in seconds; -1 without a duration.
    static int SeekBarPosition(double seconds, std::int64_t durationUs);
    // The part after the last "/" or "\\".
    static QString FileNameOf(const QString& path);
    // Carries out a menu or button command.
    void OnCommand(int command);
    // The control bar's buttons from the settings and the engine's play state.
    void ShowControlState();
    // The theme colours of the settings on the sliders, the playlist and the subtitles.
    void ApplyTheme();
    // The total-time label between total and remaining time (`TimeMode`).
    void ToggleTimeMode();

    // The engine of the moment; null when nothing is open.
    MediaPlayer::Pelmora* Engine() const { return m_engine.get(); }
    bool HasEngine() const { return m_engine != nullptr; }
    // Identity of the current engine; window messages of an earlier engine carry another one.
    std::uintptr_t EngineSerial() const { return m_engineSerial; }

    // The only way a media item is opened: wanted streams -1 for none, a start time <= 0 for
    // none, playlistItem -1 when the media is not a playlist entry.
    bool OpenMedia(const QString& path, int videoStream, int audioStream, int subtitleStream, std::int64_t startTimeUs,
                   int playlistItem);
    // Closes the media and stores its resume data; `ended` continues with the playlist or the
    // after-playback action.
    void CloseMedia(bool ended = false);
    bool OpenByExtension(const QString& path, bool play, bool allowSubtitles);
    bool AddSubtitleFile(const QString& path, int position, bool withMessage);
    // Adds or plays dropped files and folders as a drop on the main window does.
    void DropFiles(const QStringList& paths);
    // Hands shuffle, repeat and the other playlist settings to the playlist after a change.
    void SyncPlaylistSettings();

    // Power and session: the services whose signals pause and resume playback, and where the
    // idle inhibition and the after-playback actions go (both default to the desktop's).
    void SetPowerSession(CPowerSession* session);
    void SetPowerActions(IPowerActions* actions);
    void RunAfterPlaybackAction(int action);

    // ICommandLineTarget
    bool IsMuted() const override;
    void ToggleMute() override;
    int RepeatMode() const override;
    void ToggleRepeat() override;
    bool IsShuffle() const override;
    void ToggleShuffle() override;
    void SetVolume(int volume) override;
    bool IsOpeningMedia() const override;
    bool ExpandVideoSitePlaylist(const QString& url) override;
    bool OpenByExtension(const QString& path) override;
    void OpenMedia(const QString& media, int videoStream, int audioStream, int subtitleStream,
                   std::int64_t startTimeUs) override;
    void AddSubtitleFile(const QString& path) override;
    void ToggleFullScreen() override;
    bool FileExists(const QString& path) const override;

    // IPlaylistHost
    void OpenMedia(const std::string& location, int index) override;
    void RunAfterPlaybackAction() override;
    void PostCloseRequest() override;
    void CurrentItemChanged(int index) override;
    void DisplayedCountChanged(int count) override;
    void FilterCleared() override;
    void MetadataUpdated(int mainIndex) override;

signals:
    // For the playlist pane (MetadataUpdated arrives from the scan's threads, queued).
    void PlaylistCurrentChanged(int index);
    void PlaylistCountChanged(int count);
    void PlaylistFilterCleared();
    void PlaylistMetadataUpdated(int mainIndex);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // main_frame_media.cpp
    void ConfigureEngine(MediaPlayer::Pelmora& engine);
    void ApplyResumeData(MediaPlayer::Pelmora& engine, int videoStream, int audioStream, int subtitleStream,
                         std::int64_t startTimeUs);
    void ResetAfterClose();
    void InhibitIdle();
    void UninhibitIdle();
    // main_frame_messages.cpp
    bool OnWindowMessage(int message, QEvent* event);
    void OnPlaybackEnded(int how, int result);
    void OnRefreshTick();
    void OnPlaybackStarted();
    void OnSeekDone(int seconds);
    void ShowPosition(double seconds);
    void OnSubtitleSearchDone();
    void OnSeekBar(int value);
    void OnVolume(int volume);
    void OnRedraw();
    void ShowFailure(const QString& path, int result);
    void PaintView();
    void OnSuspendOrLock(bool& flag);
    void OnResumeOrUnlock(bool& flag);
    std::intptr_t OnCommandLine(std::uintptr_t wParam, std::intptr_t lParam);
    // main_frame_playlist.cpp
    void CreatePlaylistPane();
    void SavePlaylistLayout();  // the profile is written before the frame goes
    void HidePlaylistPaneForFullScreen();
    void RestorePlaylistPaneAfterFullScreen();
    void AddFilesToPlaylist();
    void AddFolderToPlaylist();
    // main_frame_window.cpp
    void EnterFullScreen();
    void LeaveFullScreen();
    void OnMinimise();
    void OnRestore();
    void RestorePlacement();
    void SavePlacement();
    void SetTitle(const QString& title);
    void SetIdleMessage(const QString& text);

    CPelmoraApp& m_app;
    CAppSettings& m_settings;
    CPelmoraView* m_view = nullptr;
    CObjectHolder* m_controlBar = nullptr;
    QLabel* m_idlePane = nullptr;  // first status pane: the current name
    QLabel* m_infoPane = nullptr;  // pane 299: picture size or audio format
    std::unique_ptr<CPlayList> m_playList;
    QDockWidget* m_playlistDock = nullptr;
    CPlayListView* m_playlistView = nullptr;
    std::unique_ptr<CMainFrameCommands> m_commands;  // menus, shortcuts and command handlers

    std::unique_ptr<MediaPlayer::Pelmora> m_engine;
    std::uintptr_t m_engineSerial = 0;
    QString m_currentPath;
    QString m_currentName;
    QString m_displayName;
    QString m_lastClosedPath;   // what "Play next file in the folder" continues from
    QString m_pendingSubtitle;  // a command line's subtitle, added once playback has started
    bool m_remainingTime = false;
    bool m_pausedByMinimise = false;
    bool m_seekedWhilePaused = false;  // the time shown is the seek's target until playback goes on
    bool m_playbackStarted = false;
    bool m_idleInhibited = false;
    bool m_failureAdvance = false;  // a failed media moves the playlist on without the end action
    int m_failuresInARow = 0;
    int m_shownSecond = -1;
    QString m_logoPath;  // the custom logo m_logo was read from; empty: the built-in one
    QImage m_logo;

    std::unique_ptr<CPowerSession> m_ownPowerSession;
    std::unique_ptr<CPowerSessionActions> m_ownPowerActions;
    CPowerSession* m_powerSession = nullptr;
    IPowerActions* m_power = nullptr;

    // Full screen: which bars were visible before.
    bool m_menuBarWasVisible = true;
    bool m_statusBarWasVisible = true;
    bool m_controlBarWasVisible = true;
    bool m_playlistWasVisible = true;
    bool m_fullScreen = false;
    bool m_wasMaximized = false;
    QRect m_normalGeometry;

    // A pause the frame made for a system suspend or a session lock (process-wide).
    static bool s_pausedForSuspend;
    static bool s_pausedForLock;
};
