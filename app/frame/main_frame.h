// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <string>

#include <QByteArray>
#include <QImage>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>

#include "app/command_line_actions.h"
#include "app/frame/custom_frame_wnd.h"
#include "app/frame/main_window.h"
#include "playlist/media_library.h"
#include "playlist/playlist_host.h"

class CAppSettings;
class CAppSubtitleSettings;
class CSubtitleWorkflowHost;
class SubtitleManager;
class SubtitleDlDlg;
class SubtitleUpDlg;
struct SubtitleDownload;
struct SubtitleInfo;
struct SubtitleReport;
class CMainFrameCommands;
class CKeyboardManager;
class CObjectHolder;
class CDesktopIntegration;
class IAppServices;
class CPelmoraView;
class CPlayList;
class CPlayListView;
class CPowerSession;
class CPowerSessionActions;
class IPowerActions;
class LoggingDialog;
class QDockWidget;
class QLabel;
class QProgressDialog;
class QTimer;
class VideoSitePlaylistReader;
struct VideoSiteEntry;

namespace MediaPlayer {
class Pelmora;
}

// The main window: owns the engine of the open media (one per media item), turns the engine's
// messages into window messages, and keeps the view, the control bar and the playlist in step.
class CMainFrame : public CustomFrameWnd, public ICommandLineTarget, public IPlaylistHost, public IMainWindow {
    Q_OBJECT
public:
    CMainFrame(IAppServices& app, CAppSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;
    Q_DISABLE_COPY_MOVE(CMainFrame)

    QString CurrentMedia() const override { return m_currentPath; }
    // The name shown for the open media: the playlist item's title or the file name.
    QString DisplayName() const override { return m_displayName; }
    CPelmoraView& View() override { return *m_view; }
    CObjectHolder& ControlBar() override { return *m_controlBar; }
    CPlayList& PlayList() override { return *m_playList; }
    // The docked playlist pane (main_frame_playlist.cpp).
    CPlayListView& PlayListView() { return *m_playlistView; }
    QDockWidget& PlayListPane() { return *m_playlistDock; }
    bool IsPlaylistPaneVisible() const override;
    void TogglePlaylistPane() override;  // not in full screen
    CMainFrameCommands& Commands() { return *m_commands; }
    QMainWindow& Window() override { return *this; }
    QLabel& MediaInfoPane() { return *m_infoPane; }
    // The open media's picture size and rate, or its audio format, into that pane; an engine
    // without either leaves the pane as it is.
    void ShowStreamInfo() override;

    // The view's SDL window (shows SDL's error text and fails like window creation would).
    bool CreateVideoWindow(QString* error);
    // For a start's own media: the playlist's metadata scan waits for the first picture (at most a
    // few seconds, for a start that shows none).
    void HoldScanUntilFirstPicture();
    // Gives the SDL window up while SDL and the native window still exist.
    void ReleaseVideoWindow();
    // Full screen as the frame made it (also where no window manager honours the request).
    bool IsFullScreen() const override { return m_fullScreen; }
    // The seek bar's position (0 to 32767) for a position in seconds; -1 without a duration.
    static int SeekBarPosition(double seconds, std::int64_t durationUs);
    // The part after the last "/" or "\\".
    static QString FileNameOf(const QString& path);
    // Carries out a menu or button command.
    void OnCommand(int command) override;
    // The control bar's buttons from the settings and the engine's play state.
    void ShowControlState() override;
    // The theme colours of the settings on the sliders, the playlist and the subtitles.
    void ApplyTheme() override;
    // The total-time label between total and remaining time (`TimeMode`).
    void ToggleTimeMode();

    // The engine of the moment; null when nothing is open.
    MediaPlayer::Pelmora* Engine() const override { return m_engine.get(); }
    bool HasEngine() const { return m_engine != nullptr; }
    // Identity of the current engine; window messages of an earlier engine carry another one.
    std::uintptr_t EngineSerial() const override { return m_engineSerial; }

    // The only way a media item is opened: wanted streams -1 for none, a start time <= 0 for
    // none, playlistItem -1 when the media is not a playlist entry.
    bool OpenMedia(const QString& path, int videoStream, int audioStream, int subtitleStream, std::int64_t startTimeUs,
                   int playlistItem) override;
    // Closes the media and stores its resume data; `ended` continues with the playlist or the
    // after-playback action.
    void CloseMedia(bool ended = false) override;
    bool OpenByExtension(const QString& path, bool play, bool allowSubtitles) override;
    bool AddSubtitleFile(const QString& path, int position, bool withMessage) override;
    // Adds or plays dropped files and folders as a drop on the main window does.
    void DropFiles(const QStringList& paths) override;
    // The online subtitle services and their workers (main_frame_subtitles.cpp).
    SubtitleManager& Subtitles() { return *m_subtitles; }
    // Searches online for the open media; automatic searches download the best result per
    // preferred language.
    void StartOnlineSubtitleSearch(bool automatic);
    // Hands shuffle, repeat and the other playlist settings to the playlist after a change.
    void SyncPlaylistSettings() override;

    // Open dialogs and information windows (main_frame_open.cpp). `play` starts the first new entry.
    void OpenMultipleFiles(bool play) override;
    void OpenFolder(bool play) override;
    // A playlist file into the list; its first new entry plays.
    void OpenPlaylistFile() override;
    void OpenNetworkStream() override;
    void OpenClipboardStream() override;
    // A URL from the network dialog or the clipboard: a video-site playlist, a playlist entry or
    // an open of its own (URLAddtoPlaylist).
    void OpenUrl(const QString& address) override;
    // The "Reading playlist..." window while a video-site playlist is read (null otherwise).
    QProgressDialog* PlaylistReadingWindow() const { return m_playlistProgress; }
    void OpenCaptureDevice() override;
    void ShowLogWindow() override;
    void ShowOnlineSubtitles() override;
    void ShowSubtitleUpload() override;
    // The media was closed: both windows start over.
    void ResetSubtitleWindows();
    bool IsOnlineSubtitlesWindowVisible() const;
    SubtitleDlDlg* OnlineSubtitlesWindow() const { return m_subtitleDlDlg; }
    SubtitleUpDlg* SubtitleUploadWindow() const { return m_subtitleUpDlg; }
    LoggingDialog& LogWindow();  // made on first use, kept until the frame goes
    void ShowMediaInformation() override;
    void ShowAbout() override;
    void ShowKeyboardShortcuts() override;
    // main_frame_preferences.cpp
    void ShowPreferences(int page) override;
    void SetAlwaysOnTop(bool onTop) override;
    CKeyboardManager& Keyboard() { return *m_keyboard; }

    // Power and session: the services whose signals pause and resume playback, and where the
    // idle inhibition and the after-playback actions go (both default to the desktop's).
    void SetPowerSession(CPowerSession* session);
    void SetPowerActions(IPowerActions* actions);
    void RunAfterPlaybackAction(int action);
    // Remote control, launcher progress, notifications and media keys (the Shortcuts page applies
    // `GlobalHotKeys` through it).
    CDesktopIntegration& Desktop() { return *m_desktop; }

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
    void OpenSeveral(const QStringList& paths) override;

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
    static CMediaLibrary::CloseState ResumeState(MediaPlayer::Pelmora& engine);
    void StoreResumePosition();
    void InhibitIdle();
    void UninhibitIdle();
    // main_frame_messages.cpp
    bool OnWindowMessage(int message, QEvent* event);
    void OnPlaybackEnded(int how, int result);
    void OnRefreshTick();
    void StartPendingThumbnails();
    void OnPlaybackStarted();
    void OnSeekDone(int seconds);
    void ShowPosition(double seconds);
    void OnSubtitleSearchDone();
    void OnSeekBar(int value);
    void OnVolume(int volume);
    void OnRedraw();
    void ShowFailure(const QString& path, int result);
    // The failure in a person's words, or empty where FFmpeg's text is as plain.
    static QString PlainFailureText(int result);
    void PaintView();
    // Reads the custom logo again when the settings name another file; true when it changed.
    bool ReloadLogo();
    // Hands the idle picture to the engine, which draws it while sound plays with nothing to show.
    void PushIdlePicture(MediaPlayer::Pelmora& engine) const;
    static void PushIdlePicture(MediaPlayer::Pelmora& engine, const QImage& picture);
    // Sound without a picture: the title and artist (tags, or the playlist's scan) while it plays.
    void ShowNowPlaying();
    void OnSuspendOrLock(bool& flag);
    void OnResumeOrUnlock(bool& flag);
    std::intptr_t OnCommandLine(std::uintptr_t wParam, std::intptr_t lParam);
    // main_frame_subtitles.cpp
    void CreateSubtitleManager();
    SubtitleDlDlg* OnlineSubtitlesDialog();  // built on first use
    SubtitleUpDlg* SubtitleUploadDialog();
    std::intptr_t OnSubtitleDownloaded(const SubtitleDownload& record);
    std::intptr_t OnUploadRequest(SubtitleInfo& request);
    void OnSubtitleReport(const SubtitleReport& report);
    // main_frame_playlist.cpp
    void CreatePlaylistPane();
    void SavePlaylistLayout();  // the profile is written before the frame goes
    QString SavedPlaylistPath() const;
    void LoadSavedPlaylist();
    void SavePlaylist();
    void HidePlaylistPaneForFullScreen();
    void RestorePlaylistPaneAfterFullScreen();
    void AddFilesToPlaylist();
    void AddFolderToPlaylist();
    // main_frame_open.cpp
    void AddPaths(const QStringList& paths, bool play);
    void OpenUrlAsMedia(const QString& address);
    void EndPlaylistReading();
    void AddVideoSiteEntries(const std::vector<VideoSiteEntry>& entries);
    // main_frame_preferences.cpp
    friend class CFramePreferencesHost;
    void CreateKeyboardManager();
    // main_frame_window.cpp
    void EnterFullScreen();
    void LeaveFullScreen();
    void OnMinimise();
    void OnRestore();
    void RestorePlacement();
    void SavePlacement();
    void SetTitle(const QString& title);
    void SetIdleMessage(const QString& text);

    IAppServices& m_app;
    CAppSettings& m_settings;
    CPelmoraView* m_view = nullptr;
    CObjectHolder* m_controlBar = nullptr;
    QLabel* m_idlePane = nullptr;  // first status pane: the current name
    QLabel* m_infoPane = nullptr;  // pane 299: picture size or audio format
    std::unique_ptr<CPlayList> m_playList;
    QDockWidget* m_playlistDock = nullptr;
    CPlayListView* m_playlistView = nullptr;
    std::unique_ptr<CMainFrameCommands> m_commands;  // menus, shortcuts and command handlers
    std::unique_ptr<CKeyboardManager> m_keyboard;    // the shortcuts of m_commands' actions

    std::unique_ptr<MediaPlayer::Pelmora> m_engine;
    std::uintptr_t m_engineSerial = 0;
    QString m_currentPath;
    QString m_currentName;
    QString m_displayName;
    QString m_lastClosedPath;             // what "Play next file in the folder" continues from
    QString m_pendingSubtitle;            // a command line's subtitle, added once playback has started
    int m_pendingSecondarySubtitle = -1;  // the stream kept as this file's secondary subtitle
    int m_pendingThumbnailStream = -1;    // seek thumbnails start once the first picture showed
    QString m_failureText;                // the OSD text of the last failure
    QString m_failureNotice;              // a failure the list moved on from, shown as the next entry starts
    std::int64_t m_resumedAtUs = 0;       // where the open media resumes (0: from its start)
    std::int64_t m_resumeSeekAtUs = 0;    // the resumed position until the start's seek reports
    // The open media came from outside the list (and was added to it).
    bool m_listedFromOutside = false;
    // The status bar shows a failure, until media opens or its entry goes.
    bool m_failureShown = false;
    std::string m_failureLocation;  // the failed entry's; empty when it was not listed
    bool m_remainingTime = false;
    bool m_pausedByMinimise = false;
    bool m_seekedWhilePaused = false;  // the time shown is the seek's target until playback goes on
    bool m_playbackStarted = false;
    bool m_idleInhibited = false;
    bool m_failureAdvance = false;  // a failed media moves the playlist on without the end action
    int m_failuresInARow = 0;
    int m_shownSecond = -1;
    QTimer* m_resumeTimer = nullptr;  // stores the position while playing
    double m_storedPosition = 0.0;    // seconds; NaN until the playing media's first check
    QStringList m_subtitlesAtStart;   // dropped with the media being opened: loaded once it plays
    QString m_logoPath;               // the custom logo m_logo was read from; empty: the built-in one
    QImage m_logo;
    LoggingDialog* m_logWindow = nullptr;  // a child of the frame

    // Declared in this order so the manager (which waits for its workers) goes first.
    std::unique_ptr<CAppSubtitleSettings> m_subtitleSettings;
    std::unique_ptr<CSubtitleWorkflowHost> m_subtitleHost;
    std::unique_ptr<SubtitleManager> m_subtitles;
    SubtitleDlDlg* m_subtitleDlDlg = nullptr;  // made on first use, deleted after the manager
    SubtitleUpDlg* m_subtitleUpDlg = nullptr;
    // main_frame_open.cpp: a video-site playlist being read, and its "Reading playlist..." window.
    std::unique_ptr<VideoSitePlaylistReader> m_playlistReader;
    QProgressDialog* m_playlistProgress = nullptr;

    std::unique_ptr<CPowerSession> m_ownPowerSession;
    std::unique_ptr<CPowerSessionActions> m_ownPowerActions;
    CPowerSession* m_powerSession = nullptr;
    IPowerActions* m_power = nullptr;
    std::unique_ptr<CDesktopIntegration> m_desktop;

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
