// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and closing media: the engine's whole life, the resume data, the playlist after an end.
#include <cmath>

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>

extern "C" {
#include <libavutil/log.h>
}

#include "app/settings/app_settings.h"
#include "app/commands/command_handlers.h"
#include "app/desktop/desktop_integration.h"
#include "app/frame/engine_message_loop.h"
#include "app/settings/engine_settings.h"
#include "app/frame/main_frame.h"
#include "app/commands/main_frame_commands.h"
#include "app/view/object_holder.h"
#include "app/view/osd_window.h"
#include "app/app_services.h"
#include "playlist/media_library.h"
#include "app/view/pelmora_view.h"
#include "app/desktop/power_actions.h"
#include "app/view/slider_ctrl_ex.h"
#include "engine/input_kind.h"
#include "engine/pelmora.h"
#include "platform/capture_library.h"
#include "platform/string_table.h"
#include "playlist/media_library.h"
#include "playlist/natural_order.h"
#include "playlist/play_list.h"
#include "playlist/playlist_file.h"
#include "subtitles/subtitle_manager.h"

// Opens and closes media items around a fresh engine for each one. OpenMedia first closes whatever
// played before, lists an outside file in the playlist, and builds and configures a new engine. It
// then merges stored resume data with the requested streams and start time, and starts the
// engine's message loop before Open. CloseMedia reads the engine's position and tracks before
// destroying it, writes them to the media library only if the item really played, resets the
// controls and idle inhibition, and hands a natural end to the playlist. While playing,
// StoreResumePosition also writes the position in 30 s steps, using m_storedPosition as its
// baseline.
Q_DECLARE_LOGGING_CATEGORY(lcFrame)

namespace {

// Used only to turn a stored start time in microseconds into seconds for the log.
constexpr double kMicrosecondsPerSecond = 1e6;
// The smallest move of the position, forward or back, that makes StoreResumePosition write again.
constexpr double kResumeStoreStepSeconds = 30.0;

// The extension lists are matched as the playlist matches them.
bool IsSubtitleFile(const QString& path, const QString& filter)
{
    // Every caller here passes m_settings.SubtitleSearchFilter as the filter.
    return ExtensionInList(path.toStdString(), filter.toStdString());
}

}  // namespace

QString CMainFrame::FileNameOf(const QString& path)
{
    // Both separators count, whichever comes last: "C:\a/b\c.mkv" gives "c.mkv".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    // With no separator the whole path is returned. A path ending in a separator gives an empty
    // name.
    return slash < 0 ? path : path.mid(slash + 1);
}

// A stream index of -1, a start time of 0 and a playlistItem below 0 mean nothing was requested.
// The result is true only when the message loop started and Open succeeded.
bool CMainFrame::OpenMedia(const QString& path, int videoStream, int audioStream, int subtitleStream,
                           std::int64_t startTimeUs, int playlistItem)
{
    // 1.-2.
    CloseMedia(false);
    // The previous media is already closed at this point, even when the result is false.
    if (!m_view) return false;
    // What plays is listed: a local media file opened from outside the list (the open dialog, a
    // drop, the command line, the recent files) gets its row, once, and the playing mark.
    m_listedFromOutside = false;
    // Only an existing regular file qualifies, so network addresses and directories never get a
    // row here, and neither do playlist or subtitle files.
    if (playlistItem < 0 && QFileInfo(path).isFile() && !IsPlaylistFile(path.toStdString()) &&
        !IsSubtitleFile(path, m_settings.SubtitleSearchFilter)) {
        m_listedFromOutside = true;
        playlistItem = m_playList->ListLocation(QFileInfo(path).absoluteFilePath().toStdString(), false);
        if (playlistItem >= 0) {
            m_playList->SetCurrentMarker(playlistItem, true);
            CurrentItemChanged(playlistItem);
        }
    }
    // 3. A fresh engine for every media item. "direct3d", the stored default, leaves the choice of
    // renderer to the engine (it avoids OpenGL that runs on the CPU); other names are the user's.
    m_engine.reset();
    // The comparison ignores case. An empty driver name reaches Create as nullptr.
    const QByteArray driver = m_settings.VideoDriverName.compare(QLatin1String("direct3d"), Qt::CaseInsensitive) == 0
                                  ? QByteArray()
                                  : CAppSettings::SdlRenderDriver(m_settings.VideoDriverName).toUtf8();
    m_engine = MediaPlayer::Pelmora::Create(m_view->Window().Get(), driver.isEmpty() ? nullptr : driver.constData());
    // Engine messages carry this serial, and OnWindowMessage drops any whose serial is not the
    // current m_engineSerial, so a closed engine's queued messages cannot act on the new one.
    const std::uintptr_t serial = ++m_engineSerial;
    // The refresh tick reads these three, so they must start fresh before the new engine posts
    // anything.
    m_playbackStarted = false;
    m_shownSecond = -1;
    m_seekedWhilePaused = false;
    // 4.-7.
    ConfigureEngine(*m_engine);
    // 8. Capture inputs are looked up in a library loaded when first wanted.
    if (!MediaPlayer::ClassifyInput(path.toStdString()).format_name.empty()) CaptureLibrary::Load();
    m_engine->SetInput(path.toStdString());
    // The engine's form of the address, not the argument, becomes the key for the recent list, the
    // resume database and the titles.
    m_currentPath = QString::fromStdString(m_engine->InputAddress());
    m_app.AddToRecentFileList(m_currentPath);
    qCInfo(lcFrame, "open media: %s", qUtf8Printable(m_currentPath));
    // 9.-10.
    ApplyResumeData(*m_engine, videoStream, audioStream, subtitleStream, startTimeUs);
    // 11.-13.
    m_currentName = FileNameOf(m_currentPath);
    // A fresh item starts without a shown failure.
    m_failureShown = false;
    SetIdleMessage(m_currentName);
    if (playlistItem >= 0) {
        m_displayName = QString::fromStdString(m_playList->ItemAt(playlistItem).Title());
        if (m_displayName.isEmpty()) m_displayName = m_currentName;
    } else {
        const int current = m_playList->CurrentIndex();
        // With no row for this media, the marker is cleared so no other row looks as if it is
        // playing.
        if (current >= 0) m_playList->SetCurrentMarker(current, false);
        m_displayName = m_currentName;
    }
    SetTitle(m_displayName);
    // 14. A network address plays only once it answers: until then the button does not claim it.
    const bool network = m_engine->Kind() == MediaPlayer::InputKind::kNetwork;
    // OnPlaybackStarted sets the button from the engine state once a network input answers.
    m_controlBar->SetPlaying(!network);
    if (network) m_view->OSD().Show(Str(33205));
    InhibitIdle();
    // CloseMedia sets this pointer back to null before the engine is destroyed.
    m_commands->SetEngine(m_engine.get());
    m_view->SetMediaOpen(true);
    // 15.
    if (m_engine->StartMessageLoop(ForwardEngineMessages(this, serial)) && m_engine->Open()) return true;
    ShowFailure(m_currentPath, 0);
    CloseMedia(false);
    return false;
}

void CMainFrame::ConfigureEngine(MediaPlayer::Pelmora& engine)
{
    const CCommandHandlers& handlers = m_commands->Handlers();
    // The options are set here first. ApplyResumeData then reads them back through Options and
    // sets them again with its changes.
    engine.SetOptions(EngineSettings::OptionsFrom(m_settings, handlers.Zoom()));
    engine.SetScaleQuality(m_settings.ScaleQuality);
    engine.SetVolume(m_settings.nVolume);
    engine.SetMute(m_settings.VolumeMute != 0);
    engine.SetVisualMode(m_settings.AudioShowMode);
    // ReloadLogo runs first so that the idle picture pushed next uses the logo the settings
    // currently name.
    ReloadLogo();
    PushIdlePicture(engine);
    engine.SetAudioDevice(m_settings.AudioDeviceIndex);
    engine.SetSubtitleStyle(EngineSettings::SubtitleStyleFrom(m_settings));
    engine.SetSpeed(handlers.Speed());
    // Only TimeMode 1 shows the remaining time. Any other value shows the total.
    m_remainingTime = m_settings.TimeMode == 1;
}

// Stored tracks are applied first, then a Wanted*Index setting of 0 or more, otherwise the
// argument. For example, WantedAudioIndex -1 with audioStream 2 gives 2, while WantedAudioIndex 1
// gives 1 whatever the argument. If both are -1, the stored or default value stays.
void CMainFrame::ApplyResumeData(MediaPlayer::Pelmora& engine, int videoStream, int audioStream, int subtitleStream,
                                 std::int64_t startTimeUs)
{
    MediaPlayer::PelmoraOptions options = engine.Options();
    m_pendingSecondarySubtitle = -1;
    m_resumedAtUs = 0;
    const bool resume = m_settings.ContinuePlayback != 0;
    const bool tracks = m_settings.RememberLastSelTracks != 0;
    // Capture inputs neither read nor write resume data.
    if ((resume || tracks) && !engine.IsCaptureInput()) {
        const CMediaLibrary::ResumeData data = m_app.Database().Read(m_currentPath.toStdString(), resume, tracks);
        if (tracks) {
            options.wanted_video = data.videoIndex;
            options.wanted_audio = data.audioIndex;
            options.wanted_subtitle = data.subtitleIndex;
            options.audio_delay_ms = data.audioDelayMs;
            m_pendingSecondarySubtitle = data.secondarySubtitleIndex;
        }
        // A stored start time of 0 or less leaves the engine's start time unchanged and shows no
        // resume notice.
        if (resume && data.startTime > 0) {
            options.start_time = data.startTime;
            m_resumedAtUs = data.startTime;
            qCInfo(lcFrame, "resume at %.1f s", static_cast<double>(data.startTime) / kMicrosecondsPerSecond);
        }
    }
    auto wanted = [](int setting, int argument, int& target) {
        const int value = setting >= 0 ? setting : argument;
        if (value > -1) target = value;
    };
    wanted(m_settings.WantedVideoIndex, videoStream, options.wanted_video);
    wanted(m_settings.WantedAudioIndex, audioStream, options.wanted_audio);
    wanted(m_settings.WantedSubtitleIndex, subtitleStream, options.wanted_subtitle);
    if (startTimeUs > 0) {
        options.start_time = startTimeUs;
        m_resumedAtUs = 0;  // a start time asked for is no resume
    }
    engine.SetOptions(options);
}

void CMainFrame::CloseMedia(bool ended)
{
    // 1.
    if (!m_engine) return;
    // 2. What the engine knew, read before it goes.
    MediaPlayer::Pelmora& engine = *m_engine;
    // Read while the engine still exists, because every value comes from it.
    CMediaLibrary::CloseState state = ResumeState(engine);
    state.endedByItself = ended;
    // Only a media that played has a position and tracks worth keeping: a failed open keeps what
    // was stored before.
    const bool played = m_playbackStarted || (engine.State() & MediaPlayer::kStatePlaying);
    const bool captured = engine.IsCaptureInput();
    const MediaPlayer::PlaybackStats& stats = engine.Stats();
    qCInfo(lcFrame, "closed: shown=%d dropped=%d first_picture_at=%.3f view=%dx%d", stats.shown.load(),
           stats.dropped.load(), stats.first_picture_time.load(), m_view->width(), m_view->height());
    // 3. Online searches and downloads for this media end with it.
    if (m_subtitles) m_subtitles->EndMediaTasks();
    ResetSubtitleWindows();
    // The periodic store stops with the engine it reads from.
    m_resumeTimer->stop();
    // The commands let go of the engine before it is destroyed on the next line.
    m_commands->SetEngine(nullptr);
    m_engine.reset();
    // Subtitles deferred by a drop belong to the media being closed.
    m_subtitlesAtStart.clear();
    // 4.-5.
    if (played && !captured)
        m_app.Database().Write(m_currentPath.toStdString(), m_settings.ContinuePlayback != 0,
                               m_settings.RememberLastSelTracks != 0, state);
    // 6.-7.
    m_lastClosedPath = m_currentPath;
    ResetAfterClose();
    UninhibitIdle();
    m_desktop->Refresh();
    // 8.
    if (ended) {
        // The playlist gets the current shuffle, repeat and end settings before it decides what
        // follows.
        SyncPlaylistSettings();
        m_playList->OnMediaEnded();
    }
}

// Stream indices refer to the input's own streams, so subtitles loaded from a file (non-empty
// file_path) leave their fields at the CloseState defaults.
CMediaLibrary::CloseState CMainFrame::ResumeState(MediaPlayer::Pelmora& engine)
{
    CMediaLibrary::CloseState state;
    state.position = engine.Position();
    state.videoIndex = engine.VideoStreamIndex();
    state.audioIndex = engine.AudioStreamIndex();
    state.audioDelayMs = engine.AudioDelay();
    MediaPlayer::CStreamList secondary;
    if (engine.Tracks().Get(engine.SecondarySubtitle(), &secondary) && secondary.file_path.empty())
        state.secondarySubtitleIndex = secondary.stream_index;
    const int subtitlePosition = engine.CurrentTrack(MediaPlayer::kTrackSubtitle);
    MediaPlayer::CStreamList subtitle;
    if (subtitlePosition >= 0 && engine.Tracks().Get(subtitlePosition, &subtitle) && subtitle.file_path.empty())
        state.subtitleIndex = subtitle.stream_index;
    const std::int64_t duration = engine.Duration();
    // A duration of 0 or less is stored as kNoDuration.
    state.duration = duration > 0 ? duration : CMediaLibrary::kNoDuration;
    return state;
}

// While playing, the position also reaches the database each time it has moved 30 s from the one
// stored last (by playing on, or at once after a seek): a killed process or a power cut then loses
// at most that much of it. Closing stores it as before.
void CMainFrame::StoreResumePosition()
{
    // A paused position does not move: the timer sleeps until the next refresh while playing.
    if (m_engine && (m_engine->State() & MediaPlayer::kStatePausedByUser)) m_resumeTimer->stop();
    // Besides the engine checks, nothing is written before playback started or when
    // ContinuePlayback is off.
    if (!m_engine || !m_playbackStarted || !m_settings.ContinuePlayback || !m_engine->Usable() ||
        m_engine->IsCaptureInput())
        return;
    const CMediaLibrary::CloseState state = ResumeState(*m_engine);
    if (std::isnan(state.position)) return;
    // OnPlaybackStarted sets this to NaN, so the first call only records a baseline and writes
    // nothing.
    if (std::isnan(m_storedPosition)) m_storedPosition = state.position;  // where playing began
    // With 100 s stored, 125 s is skipped and 131 s is written. A seek back to 60 s then differs
    // by 71 s, so it is written at once.
    if (std::abs(state.position - m_storedPosition) < kResumeStoreStepSeconds) return;
    // The baseline moves only on a successful write, so a failed write is tried again on the next
    // call.
    if (m_app.Database().Write(m_currentPath.toStdString(), true, m_settings.RememberLastSelTracks != 0, state))
        m_storedPosition = state.position;
}

void CMainFrame::ResetAfterClose()
{
    CSliderCtrlEx& seek = m_controlBar->SeekBar();
    seek.setValue(0);
    seek.setEnabled(false);
    seek.SetChapters({});
    seek.SetDuration(CSliderCtrlEx::kNoDuration);
    // A thumbnail start still waiting for the first picture is dropped with the media.
    m_pendingThumbnailStream = -1;
    m_commands->StopThumbnails();
    m_controlBar->SetPlaying(false);
    m_controlBar->SetRecording(false, false);
    m_controlBar->update();
    m_view->SetMediaOpen(false);
    m_view->update();
    setWindowTitle(Str(57344));
    // The current path stays: Play after Stop opens it again.
    m_currentName.clear();
    m_displayName.clear();
    SetIdleMessage(QString());
    m_infoPane->clear();
    m_controlBar->SetElapsed(0);
    m_controlBar->SetTotal(0);
    m_pausedByMinimise = false;
    m_playbackStarted = false;
    m_pendingSubtitle.clear();
}

// m_idleInhibited records whether inhibition succeeded, so UninhibitIdle releases only what was
// actually taken.
void CMainFrame::InhibitIdle()
{
    if (!m_power) return;
    m_idleInhibited = m_power->InhibitIdle(QStringLiteral("Playing media"));
    if (!m_idleInhibited) av_log(nullptr, AV_LOG_WARNING, "Failed thread execution state\n");
}

void CMainFrame::UninhibitIdle()
{
    if (!m_idleInhibited || !m_power) return;
    // The flag is cleared before the call, so a failed release is logged but never retried.
    m_idleInhibited = false;
    if (!m_power->UninhibitIdle()) av_log(nullptr, AV_LOG_WARNING, "Failed thread execution state\n");
}

void CMainFrame::SyncPlaylistSettings()
{
    // Rebuilt from the current settings on each call, so changes made in the settings since the
    // last call reach the playlist.
    PlaylistSettings settings;
    settings.excludeExtList = m_settings.ExcludeExtList.toStdString();
    settings.subtitleSearchFilter = m_settings.SubtitleSearchFilter.toStdString();
    settings.shuffle = m_settings.Shuffle != 0;
    settings.repeat = m_settings.Repeat;
    settings.playNextMedia = m_settings.PlayNextMedia != 0;
    settings.exitEndOfPlaylist = m_settings.ExitEndOfPlaylist != 0;
    settings.searchForNetworkMetadata = m_settings.SearchForNetworkMetadata != 0;
    m_playList->SetSettings(settings);
}

void CMainFrame::RunAfterPlaybackAction(int action)
{
    // The close is queued, so the window closes after the current handler and the power request
    // have returned.
    auto close = [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); };
    switch (action) {
        case 1:
            // Action 1 plays the file after the last closed one in its folder. Values outside 1 to
            // 8 do nothing.
            m_playList->PlayAdjacentFileInFolder(m_lastClosedPath.toStdString(), true, false);
            break;
        case 2:
            // Idle inhibition is released before the monitor is turned off.
            UninhibitIdle();
            if (m_power) m_power->MonitorOff();
            break;
        case 3:
            if (m_power) m_power->Suspend();
            close();
            break;
        case 4:
            if (m_power) m_power->Hibernate();
            close();
            break;
        case 5:
            if (m_power) m_power->PowerOff();
            close();
            break;
        case 6:
            if (m_power) m_power->LogOff();
            close();
            break;
        case 7:
            if (m_power) m_power->Lock();
            break;
        case 8:
            close();
            break;
        default:
            break;
    }
}

// Returns true when the path was handled as a playlist or a subtitle file, false when it should be
// opened as media instead.
bool CMainFrame::OpenByExtension(const QString& path, bool play, bool allowSubtitles)
{
    const std::string file = path.toStdString();
    if (IsPlaylistFile(file)) {
        const int added = m_playList->ImportPlaylist(file);
        // An import error is false. A playlist that adds no rows is still handled, but nothing
        // plays.
        if (added < 0) return false;
        if (play && added > 0) m_playList->PlayItemAt(m_playList->FirstAddedRow(added));
        return true;
    }
    if (allowSubtitles && IsSubtitleFile(path, m_settings.SubtitleSearchFilter)) {
        // The result is ignored: a subtitle file counts as handled even when no usable engine
        // takes it.
        AddSubtitleFile(path, -1, true);
        return true;
    }
    return false;
}

bool CMainFrame::AddSubtitleFile(const QString& path, int position, bool withMessage)
{
    // Returns false without a usable engine, for an empty path, or when the engine reports a
    // negative result.
    if (!m_engine || !m_engine->Usable() || path.isEmpty()) return false;
    if (m_engine->OpenExternalSubtitle(path.toStdString(), position, -1) < 0) return false;
    if (withMessage) m_view->OSD().Show(Str(386) + QStringLiteral(": ") + QFileInfo(path).completeBaseName());
    return true;
}

void CMainFrame::DropFiles(const QStringList& paths)
{
    if (paths.isEmpty()) return;
    // A single file goes to the playlist or subtitle handling first, and is opened as media if
    // neither applies.
    if (paths.size() == 1 && !QFileInfo(paths.front()).isDir()) {
        if (!OpenByExtension(paths.front(), true, true)) OpenMedia(paths.front(), -1, -1, -1, 0, -1);
        return;
    }
    // One folder or several items: one batch, then the first new entry plays, with the subtitle
    // files that came along.
    std::vector<std::string> entries;
    QStringList subtitles;
    for (const QString& path : paths) {
        if (!QFileInfo(path).isDir() && IsSubtitleFile(path, m_settings.SubtitleSearchFilter))
            subtitles << path;
        else
            entries.push_back(path.toStdString());
    }
    // Directories and non-subtitle files all go to the playlist in one AddFiles call.
    const int added = entries.empty() ? 0 : m_playList->AddFiles(entries);
    if (added > 0) m_playList->PlayItemAt(m_playList->FirstAddedRow(added));
    // For example, dropping a.mkv and a.srt adds one row and starts a.mkv. Its engine exists but
    // has not started playing, so a.srt waits for OnPlaybackStarted. Otherwise the subtitles go to
    // the current engine now.
    if (added > 0 && m_engine && !m_playbackStarted)
        m_subtitlesAtStart = subtitles;  // the new media is not open yet
    else
        for (const QString& path : subtitles) AddSubtitleFile(path, -1, true);
}
