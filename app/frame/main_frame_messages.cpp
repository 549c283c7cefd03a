// SPDX-License-Identifier: GPL-3.0-or-later
// Window messages of the main frame: the engine's, the control bar's, drops, redraws, and the
// power and session events.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QTimer>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include "app/settings/app_settings.h"
#include "app/commands/command_handlers.h"
#include "app/desktop/desktop_integration.h"
#include "app/frame/main_frame.h"
#include "app/commands/main_frame_commands.h"
#include "app/view/object_holder.h"
#include "app/online/online_subtitles.h"
#include "app/view/osd_window.h"
#include "app/view/pelmora_view.h"
#include "app/view/slider_ctrl_ex.h"
#include "app/frame/failure_text.h"
#include "app/frame/stream_info.h"
#include "engine/pelmora.h"
#include "platform/path_is_url.h"
#include "platform/process_start.h"
#include "platform/string_table.h"
#include "platform/window_message.h"
#include "playlist/play_list.h"
#include "subtitles/subtitle_manager.h"

Q_DECLARE_LOGGING_CATEGORY(lcFrame)

namespace {

constexpr int kSeekMax = 32767;
constexpr std::int64_t kMicroseconds = 1000000;

}  // namespace

// p·32767·10^6 / duration in microseconds: a clip shorter than a second has a duration of 0 in
// whole seconds.
int CMainFrame::SeekBarPosition(double seconds, std::int64_t durationUs)
{
    if (durationUs <= 0 || std::isnan(seconds)) return -1;
    return static_cast<int>(
        std::clamp(seconds * kSeekMax * 1e6 / static_cast<double>(durationUs), 0.0, double(kSeekMax)));
}

bool CMainFrame::OnWindowMessage(int message, QEvent* event)
{
    auto* m = static_cast<CWindowMessage*>(event);
    switch (message) {
        case WindowMessages::kPlaybackEnded:
        case WindowMessages::kVideoRefresh:
        case WindowMessages::kPlaybackStarted:
        case WindowMessages::kSeekDone:
        case WindowMessages::kSubtitleSearchDone:
            // A message of an engine that is gone (closed while its messages were queued) is dropped.
            if (!m_engine || m->WParam() != m_engineSerial) return true;
            break;
        default:
            break;
    }
    switch (message) {
        case WindowMessages::kPlaybackEnded: {
            const int* result = m->Payload<int>();
            OnPlaybackEnded(static_cast<int>(m->LParam()), result ? *result : 0);
            return true;
        }
        case WindowMessages::kVideoRefresh:
            OnRefreshTick();
            return true;
        case WindowMessages::kPlaybackStarted:
            OnPlaybackStarted();
            return true;
        case WindowMessages::kSeekDone:
            OnSeekDone(static_cast<int>(m->LParam()));
            return true;
        case WindowMessages::kSubtitleSearchDone:
            OnSubtitleSearchDone();
            return true;
        case WindowMessages::kCommandLine:
            m->SetResult(OnCommandLine(m->WParam(), m->LParam()));
            return true;
        case WindowMessages::kVolumeChanged:
            OnVolume(static_cast<int>(m->LParam()));
            return true;
        case WindowMessages::kPositionChanged:
            OnSeekBar(static_cast<int>(m->LParam()));
            return true;
        case WindowMessages::kDropData:
            if (const QStringList* paths = m->Payload<QStringList>()) DropFiles(*paths);
            return true;
        case WindowMessages::kRedraw:
            OnRedraw();
            return true;
        case WindowMessages::kSubtitleDownloaded:
            if (const auto* record = m->Payload<SubtitleDownload>()) m->SetResult(OnSubtitleDownloaded(*record));
            return true;
        case WindowMessages::kUploadRequest:
            if (auto* request = m->Payload<SubtitleInfo>()) m->SetResult(OnUploadRequest(*request));
            return true;
        case WindowMessages::kSubtitleReport:
            if (const SubtitleReport* report = m->Payload<SubtitleReport>()) OnSubtitleReport(*report);
            return true;
        case WindowMessages::kSubtitleNotice:
            if (const QString* text = m->Payload<QString>()) m_view->OSD().Show(*text);
            return true;
        default:
            return false;
    }
}

// 100 with 1 is posted for every end of the read thread; only AVERROR_EOF is the end of the
// input. Anything else is a failure: no zero position, no after-playback action, and the
// playlist moves on only until every entry has failed in a row.
void CMainFrame::OnPlaybackEnded(int how, int result)
{
    const bool realEnd = how != 0 && result == AVERROR_EOF;
    if (realEnd) {
        m_failuresInARow = 0;
        CloseMedia(true);
        return;
    }
    const QString path = m_currentPath;
    // A file opened from outside the list failing is no reason to start another entry.
    const bool fromPlaylist = m_playList->CurrentIndex() >= 0 && !m_listedFromOutside;
    CloseMedia(false);
    ShowFailure(path, how == 0 ? AVERROR(EINVAL) : result);
    ++m_failuresInARow;
    if (fromPlaylist && m_failuresInARow < m_playList->DisplayedCount()) {
        m_failureAdvance = true;
        m_failureNotice = m_failureText;  // the next entry's start keeps it on screen
        SyncPlaylistSettings();
        m_playList->OnMediaEnded();
        m_failureAdvance = false;
    } else {
        m_failuresInARow = 0;
    }
}

QString CMainFrame::PlainFailureText(int result)
{
    switch (result) {
        case AVERROR(ENOENT):
            return tr("the file was not found");
        case AVERROR(EACCES):
            return tr("no permission to read it");
        case AVERROR_INVALIDDATA:
            return tr("it is no media file, or it is damaged");
        // Network failures already read as plain words ("Connection refused", "Server not found",
        // "No answer from the server", "Not found (HTTP 404)"): FailureReason gives them.
        case AVERROR_HTTP_FORBIDDEN:
        case AVERROR_HTTP_UNAUTHORIZED:
            return tr("the server refused access");
        case AVERROR_PROTOCOL_NOT_FOUND:
        case AVERROR_DEMUXER_NOT_FOUND:
        case AVERROR_DECODER_NOT_FOUND:
            return tr("this kind of media is not supported");
        default:
            return {};
    }
}

void CMainFrame::ShowFailure(const QString& path, int result)
{
    const QString reason = FailureReason(result);
    const QString name = FileNameOf(path);
    // A local file that is gone says so in plain words, and its row is greyed.
    const bool missing = path.startsWith(QLatin1Char('/')) && !QFileInfo::exists(path);
    // The status bar keeps FFmpeg's wording (one line, for a report); the OSD says it plainly.
    const QString status =
        reason.isEmpty() ? tr("Cannot play %1").arg(name) : tr("Cannot play %1: %2").arg(name, reason);
    QString text;
    if (missing)
        text = Str(33155).arg(name);
    else if (const QString plain = PlainFailureText(result); !plain.isEmpty())
        text = tr("Cannot play %1: %2").arg(name, plain);
    else
        text = status;
    const int entry = m_playList->CurrentIndex();
    if (missing && entry >= 0) m_playList->SetMissing(entry, true);
    m_failureLocation = entry >= 0 ? m_playList->ItemAt(entry).Location() : std::string();
    av_log(nullptr, AV_LOG_ERROR, "%s\n", qUtf8Printable(status));
    m_view->OSD().Show(text);
    m_failureText = text;
    m_failureShown = true;
    SetIdleMessage(status.simplified());
}

void CMainFrame::OnRefreshTick()
{
    MediaPlayer::Pelmora& engine = *m_engine;
    if (!engine.Usable() || !engine.RefreshVideo()) return;
    if (engine.Stats().first_picture_time > 0) {
        if (m_pendingThumbnailStream >= 0) StartPendingThumbnails();
        m_playList->ReleaseMetadataScan();
    }
    // The start-up figure: the first picture of the process.
    static bool firstPictureLogged = false;
    if (!firstPictureLogged && engine.Stats().first_picture_time > 0) {
        firstPictureLogged = true;
        qCInfo(lcFrame, "first picture after %.0f ms",
               MillisecondsSinceProcessStart(engine.Stats().first_picture_time));
    }
    const double p = engine.Position();
    if (std::isnan(p) || p < 0 || (engine.State() & MediaPlayer::kStateSeekPending)) return;
    const bool paused = engine.State() & MediaPlayer::kStatePausedByUser;
    // A paused clock still tells the time before a seek made while paused.
    if (!paused) m_seekedWhilePaused = false;
    if (!m_seekedWhilePaused) ShowPosition(p);
    m_controlBar->SetPlaying(!paused);
    if (paused) return;
    m_desktop->ShowProgress(SeekBarPosition(p, engine.Duration()));
    if (m_playbackStarted && !m_resumeTimer->isActive()) m_resumeTimer->start();
}

void CMainFrame::StartPendingThumbnails()
{
    if (!m_engine || m_engine->Stats().first_picture_time <= 0) return;
    m_commands->StartThumbnails(std::exchange(m_pendingThumbnailStream, -1));
}

// The elapsed and remaining time and the seek bar for a position in seconds.
void CMainFrame::ShowPosition(double p)
{
    const int second = static_cast<int>(p);
    const std::int64_t duration = m_engine->Duration();
    if (second != m_shownSecond) {
        m_shownSecond = second;
        m_controlBar->SetElapsed(second * kMicroseconds);
        if (m_remainingTime && duration > 0)
            m_controlBar->SetTotal(std::max<std::int64_t>(0, duration / kMicroseconds - second) * kMicroseconds);
    }
    CSliderCtrlEx& seek = m_controlBar->SeekBar();
    if (const int value = SeekBarPosition(p, duration); value >= 0 && !seek.isSliderDown()) seek.setValue(value);
    m_commands->ShowRecordingState();
}

void CMainFrame::OnPlaybackStarted()
{
    MediaPlayer::Pelmora& engine = *m_engine;
    m_playbackStarted = true;
    m_failuresInARow = 0;
    m_controlBar->SetPlaying(!(engine.State() & MediaPlayer::kStatePausedByUser));  // a network address answered
    m_storedPosition = std::nan("");
    m_resumeTimer->start();
    // 1.
    const int current = m_playList->CurrentIndex();
    if (current >= 0) m_displayName = QString::fromStdString(m_playList->ItemAt(current).Title());
    if (current < 0 || m_displayName.isEmpty()) m_displayName = m_currentName;
    // 2.
    const std::int64_t duration = engine.Duration();
    CSliderCtrlEx& seek = m_controlBar->SeekBar();
    if (duration > 0) {
        m_controlBar->SetTotal(duration);
        seek.setEnabled(true);
    } else {
        seek.setEnabled(false);
    }
    // 3.
    const int video = engine.CurrentTrack(MediaPlayer::kTrackVideo);
    ShowStreamInfo();
    // 4. A stream names itself better than its address does.
    const QString title = QString::fromStdString(engine.Title());
    if (!title.isEmpty()) SetTitle(title);
    if (current >= 0 && engine.Kind() == MediaPlayer::InputKind::kNetwork)
        m_playList->UpdateItemFromStream(current, engine.Title(), duration);
    // 5.
    std::vector<std::int64_t> chapters;
    if (const ICommandEngine* commands = m_commands->CommandEngine()) {
        for (const CommandChapter& chapter : commands->Chapters()) chapters.push_back(chapter.startUs);
    }
    seek.SetDuration(duration > 0 ? duration : CSliderCtrlEx::kNoDuration);
    seek.SetChapters(std::move(chapters));
    // 6. An entry skipped just before is told about rather than the name of this one.
    // A restored position says where it resumed.
    const QString notice = std::exchange(m_failureNotice, QString());
    const std::int64_t resumedAt = std::exchange(m_resumedAtUs, 0);
    if (!notice.isEmpty())
        m_view->OSD().Show(notice);
    else if (resumedAt > 0)
        m_view->OSD().Show(Str(33156).arg(CSliderCtrlEx::FormatTime(resumedAt)));
    else
        m_view->OSD().Show(m_displayName);
    m_resumeSeekAtUs = notice.isEmpty() ? resumedAt : 0;
    for (const QString& path : std::exchange(m_subtitlesAtStart, {})) AddSubtitleFile(path, -1, true);
    ShowNowPlaying();
    // 9. Seek thumbnails for local media with a picture. Their second opening of the input waits
    // for the first picture, so as not to take the processor from it.
    if (m_settings.ThumbnailPreview && video >= 0 && engine.Kind() != MediaPlayer::InputKind::kNetwork) {
        m_pendingThumbnailStream = engine.VideoStreamIndex();
        StartPendingThumbnails();
    }
    // A subtitle of the command line, now that the streams are chosen.
    if (!m_pendingSubtitle.isEmpty()) AddSubtitleFile(std::exchange(m_pendingSubtitle, QString()), -1, true);
    // The secondary subtitle this file showed last time, a stream of the input.
    if (const int stream = std::exchange(m_pendingSecondarySubtitle, -1); stream >= 0) {
        for (int position = 0; position < engine.Tracks().Size(); ++position) {
            MediaPlayer::CStreamList entry;
            if (engine.Tracks().Get(position, &entry) && entry.media_type == MediaPlayer::kTrackSubtitle &&
                entry.file_path.empty() && entry.stream_index == stream) {
                engine.SetSecondarySubtitle(position);
                break;
            }
        }
    }
    // 7. The remote control's metadata, and the notification of a minimised window.
    m_desktop->PlaybackStarted();
    qCInfo(lcFrame, "playback started: %s", qUtf8Printable(m_currentPath));
}

void CMainFrame::ShowStreamInfo()
{
    if (!m_engine) return;
    if (const QString info = StreamInfoText(*m_engine); !info.isEmpty()) m_infoPane->setText(info);
}

void CMainFrame::OnSeekDone(int seconds)
{
    // The start's own seek to a resumed position keeps saying that it resumed; a seek onto a
    // chapter's start names the chapter, as the chapter commands do.
    const std::int64_t resumedAt = std::exchange(m_resumeSeekAtUs, 0);
    if (resumedAt > 0 && seconds == static_cast<int>(resumedAt / 1000000)) {
        m_view->OSD().Show(Str(33156).arg(CSliderCtrlEx::FormatTime(resumedAt)));
        return;
    }
    const ICommandEngine* commands = m_commands->CommandEngine();
    const std::vector<CommandChapter> chapters = commands ? commands->Chapters() : std::vector<CommandChapter>();
    const std::int64_t start = commands ? commands->StartTime() : 0;
    const int chapter = CCommandHandlers::ChapterAt(chapters, start, seconds);
    m_view->OSD().Show(chapter >= 0 ? CCommandHandlers::ChapterText(chapters[chapter], start)
                                    : CCommandHandlers::SeekToText(seconds));
    m_desktop->SeekDone(seconds);
    // A paused picture does not move the clock on: show where the seek went.
    if (m_engine->State() & MediaPlayer::kStatePausedByUser) {
        m_seekedWhilePaused = true;
        ShowPosition(seconds);
    }
}

void CMainFrame::OnSubtitleSearchDone()
{
    // Files found next to the media join the track list on this thread.
    MediaPlayer::Pelmora& engine = *m_engine;
    engine.ApplySubtitleSearch();
    // A video without any subtitle track: the services are asked. While the online subtitles
    // window is hidden the search downloads the best result itself; an open window lists them.
    if (m_settings.AutoSearchandDownloadSubs && engine.Tracks().CountOfType(MediaPlayer::kTrackSubtitle) == 0 &&
        engine.VideoStreamIndex() >= 0 && !engine.HasAttachedPicture() && !PathIsURL(m_currentPath))
        StartOnlineSubtitleSearch(!IsOnlineSubtitlesWindowVisible());
}

void CMainFrame::OnSeekBar(int value)
{
    if (!m_engine || !m_engine->Usable()) return;
    const std::int64_t duration = m_engine->Duration();
    if (duration <= 0) return;  // the seek bar is disabled for inputs without a duration
    if (!m_engine->CanSeek()) {
        m_view->OSD().Show(Str(33208));
        return;
    }
    m_engine->SeekTo(static_cast<std::int64_t>(value / double(kSeekMax) * static_cast<double>(duration)));
}

void CMainFrame::OnVolume(int volume)
{
    SetVolume(volume);
    m_view->OSD().Show(CCommandHandlers::VolumeText(volume));
}

void CMainFrame::ToggleTimeMode()
{
    m_remainingTime = !m_remainingTime;
    m_settings.TimeMode = m_remainingTime ? 1 : 0;
    const std::int64_t duration = m_engine ? m_engine->Duration() : 0;
    if (!m_remainingTime && duration > 0)
        m_controlBar->SetTotal(duration);
    else
        m_shownSecond = -1;  // the next tick writes the remaining time
}

void CMainFrame::OnRedraw()
{
    if (m_engine)
        m_engine->RequestRedraw();
    else
        m_view->update();
}

void CMainFrame::PaintView()
{
    // While an engine exists its renderer owns the window: it redraws what it shows (picture,
    // visualisation or black). Without one the view shows its idle picture.
    const bool logoChanged = ReloadLogo();
    if (m_engine) {
        if (logoChanged) PushIdlePicture(*m_engine);
        if (m_engine->Usable() && (m_engine->State() & MediaPlayer::kStatePlaying) && !m_engine->DisplayDisabled())
            m_engine->RequestRedraw();
        return;
    }
    m_view->PaintIdlePicture(m_logo);
}

// The logo file is read when the setting names another one, not on every paint.
bool CMainFrame::ReloadLogo()
{
    const QString path = m_settings.UseCustomLogo ? m_settings.CustomLogoPath : QString();
    if (path == m_logoPath) return false;
    m_logoPath = path;
    m_logo = path.isEmpty() ? QImage() : QImage(path).convertToFormat(QImage::Format_ARGB32);
    return true;
}

void CMainFrame::PushIdlePicture(MediaPlayer::Pelmora& engine) const
{
    PushIdlePicture(engine, m_logo.isNull() ? CPelmoraView::BuiltInLogo() : m_logo);
}

void CMainFrame::ShowNowPlaying()
{
    if (!m_engine || !m_playbackStarted || !m_engine->Usable() || m_engine->CurrentTrack(MediaPlayer::kTrackVideo) >= 0)
        return;
    QString title = QString::fromStdString(m_engine->Title());
    QString artist;
    if (const int current = m_playList->CurrentIndex(); current >= 0) {
        const CPlayListItem item = m_playList->ItemAt(current);
        if (item.Location() == m_currentPath.toStdString()) {
            artist = QString::fromStdString(item.Artist());
            if (title.isEmpty() && item.IsMetadataRead()) title = QString::fromStdString(item.Title());
        }
    }
    if (title.isEmpty()) title = m_displayName;
    PushIdlePicture(*m_engine, CPelmoraView::NowPlayingPicture(title, artist));
    if (m_engine->State() & MediaPlayer::kStatePlaying) m_engine->RequestRedraw();
}

void CMainFrame::PushIdlePicture(MediaPlayer::Pelmora& engine, const QImage& image)
{
    const QImage picture = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<uint32_t> pixels(static_cast<size_t>(picture.width()) * picture.height());
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(pixels.data() + static_cast<size_t>(y) * picture.width(), picture.constScanLine(y),
                    static_cast<size_t>(picture.width()) * 4);
    engine.SetIdlePicture(std::move(pixels), picture.width(), picture.height());
}

// Suspend and lock pause only a media that plays, and resume only what they paused themselves.
void CMainFrame::OnSuspendOrLock(bool& flag)
{
    flag = false;
    if (m_engine && m_engine->Usable() && (m_engine->State() & MediaPlayer::kStatePlaying) &&
        !(m_engine->State() & MediaPlayer::kStatePausedByUser)) {
        flag = true;
        OnCommand(32860);
    }
    SendWindowMessage(this, WindowMessages::kRedraw);
}

void CMainFrame::OnResumeOrUnlock(bool& flag)
{
    if (flag && m_engine && m_engine->Usable() && (m_engine->State() & MediaPlayer::kStatePausedByUser))
        OnCommand(32860);
    flag = false;
    SendWindowMessage(this, WindowMessages::kRedraw);
}
