// SPDX-License-Identifier: GPL-3.0-or-later
// Online subtitles on the main frame: the manager's life, the automatic search, saving and loading
// downloaded files, the upload request, and the workers' progress on the log and the OSD.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

extern "C" {
#include <libavutil/log.h>
}

#include "app/settings/app_settings.h"
#include "app/dialogs/subtitle_dl_dlg.h"
#include "app/dialogs/subtitle_up_dlg.h"
#include "app/frame/main_frame.h"
#include "app/online/online_subtitles.h"
#include "app/view/osd_window.h"
#include "app/app_services.h"
#include "app/view/pelmora_view.h"
#include "engine/pelmora.h"
#include "subtitles/subtitle_manager.h"
#include "subtitles/subtitle_provider.h"
#include "subtitles/subtitle_save.h"
#include "subtitles/subtitle_unpack.h"

namespace {

namespace Msg = SubtitleMessages;

// Subtitle files handed over for upload are small; anything larger is not a subtitle.
constexpr qint64 kMaxUploadBytes = 16 << 20;

// Writes each message as one line of the av_log output at the given level.
void Log(int level, const QString& text)
{
    av_log(nullptr, level, "%s\n", qUtf8Printable(text));
}

// Returns an empty name for a null entry, so log lines still print.
QString NameOf(const SubtitleInfo* info)
{
    return info ? QString::fromStdString(info->fileName) : QString();
}

}  // namespace

void CMainFrame::CreateSubtitleManager()
{
    // The settings copy is synced before the manager is built, so its first use already sees the
    // current values.
    m_subtitleSettings = std::make_unique<CAppSubtitleSettings>();
    m_subtitleSettings->Sync(m_settings, m_app.Profile());
    m_subtitleHost = std::make_unique<CSubtitleWorkflowHost>(this);
    // Built last because it takes the settings copy and the host by reference.
    m_subtitles = std::make_unique<SubtitleManager>(*m_subtitleSettings, *m_subtitleHost);
}

// The windows are built on first use (shown, or a report for them arrives): start-up builds neither.
// Once built they stay, hidden, and the workers report to them.
SubtitleDlDlg* CMainFrame::OnlineSubtitlesDialog()
{
    // Returns the window already built, or null when there is no manager, so callers must check.
    if (m_subtitleDlDlg || !m_subtitles) return m_subtitleDlDlg;
    SubtitleDlDlg::Actions search;
    // A search started from the window is a manual one (automatic is false).
    search.startSearch = [this] { StartOnlineSubtitleSearch(false); };
    search.startDownload = [this](const SubtitleInfo& result) {
        // Each callback checks m_subtitles on every call rather than relying on the check at build
        // time.
        if (m_subtitles) m_subtitles->StartDownload(result);
    };
    search.abort = [this] {
        // The mask aborts searches and downloads together but leaves uploads running.
        if (m_subtitles) m_subtitles->AbortTasks(kTaskSearch | kTaskDownload);
    };
    m_subtitleDlDlg = new SubtitleDlDlg(std::move(search), m_app.Profile(), this);
    return m_subtitleDlDlg;
}

SubtitleUpDlg* CMainFrame::SubtitleUploadDialog()
{
    if (m_subtitleUpDlg || !m_subtitles) return m_subtitleUpDlg;
    SubtitleUpDlg::Actions upload;
    upload.startUpload = [this] {
        if (m_subtitles) m_subtitles->StartUpload();
    };
    upload.abort = [this] {
        if (m_subtitles) m_subtitles->AbortTasks(kTaskUpload);
    };
    // The provider list is copied in once, when the window is built.
    m_subtitleUpDlg = new SubtitleUpDlg(m_subtitles->Registry().Providers(), std::move(upload), m_app.Profile(), this);
    return m_subtitleUpDlg;
}

void CMainFrame::ShowOnlineSubtitles()
{
    // Without a subtitle manager no window exists and nothing is shown.
    if (!OnlineSubtitlesDialog()) return;
    m_subtitleDlDlg->show();
    m_subtitleDlDlg->raise();
    m_subtitleDlDlg->activateWindow();
}

void CMainFrame::ShowSubtitleUpload()
{
    if (!SubtitleUploadDialog()) return;
    m_subtitleUpDlg->show();
    m_subtitleUpDlg->raise();
    m_subtitleUpDlg->activateWindow();
}

bool CMainFrame::IsOnlineSubtitlesWindowVisible() const
{
    return m_subtitleDlDlg && m_subtitleDlDlg->isVisible();
}

void CMainFrame::ResetSubtitleWindows()
{
    // Only windows already built are reset; this never creates one.
    if (m_subtitleDlDlg) m_subtitleDlDlg->OnReport(Msg::kSearchReset, 0, 0, nullptr);
    if (m_subtitleUpDlg) m_subtitleUpDlg->OnReport(Msg::kUploadReset, 0, nullptr);
}

void CMainFrame::StartOnlineSubtitleSearch(bool automatic)
{
    // Needs a manager and an open file path; otherwise nothing starts.
    if (!m_subtitles || m_currentPath.isEmpty()) return;
    // The workers read a copy of the settings taken now, on this thread.
    m_subtitleSettings->Sync(m_settings, m_app.Profile());
    // The provider registry is reloaded before each search, then the current path and the
    // ignore-words setting form the query.
    m_subtitles->Registry().Load();
    Log(AV_LOG_INFO, QStringLiteral("online subtitles: searching for %1").arg(m_currentPath));
    m_subtitles->StartSearch(automatic, {m_currentPath.toStdString(), m_settings.IgnoreWordsSubs.toStdString()});
}

// Returns 1 once the file is saved and loaded, and 0 for any refusal or failure.
std::intptr_t CMainFrame::OnSubtitleDownloaded(const SubtitleDownload& record)
{
    // A file for a media that is no longer open stays unsaved.
    if (!m_engine || m_currentPath.isEmpty()) return 0;
    // A record with an empty media path is accepted for the current medium. Only a record naming a
    // different medium is dropped.
    if (!record.mediaPath.empty() && QString::fromStdString(record.mediaPath) != m_currentPath) return 0;
    // 1. The folder beside the media.
    const QString folder = QFileInfo(m_currentPath).absolutePath() + QLatin1Char('/') + m_settings.SubsSaveFolderName;
    if (!QDir().mkpath(folder)) {
        Log(AV_LOG_ERROR, QStringLiteral("online subtitles: cannot create %1").arg(folder));
        return 0;
    }
    // 2. A name the player reads as a subtitle.
    std::string name = SafeSubtitleName(record.fileName);
    // A name left empty by SafeSubtitleName becomes the media base name plus .srt, for example
    // film.mkv gives film.srt.
    if (name.empty()) name = QFileInfo(m_currentPath).completeBaseName().toStdString() + ".srt";
    if (!HasArchiveSubtitleExtension(name)) {
        const std::size_t dot = name.rfind('.');
        // The last extension is replaced, so movie.txt becomes movie.srt. A name with no dot or
        // only a leading dot keeps its whole text, so .hidden becomes .hidden.srt.
        name = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".srt";
    }
    // 3.-4. Written without replacing anything, then loaded.
    std::string error;
    // Returns the path actually written, or an empty string with error filled in.
    const std::string path = SaveSubtitleFile(folder.toStdString(), name, record.data, error);
    if (path.empty()) {
        Log(AV_LOG_ERROR, QStringLiteral("online subtitles: cannot save %1: %2")
                              .arg(QString::fromStdString(name), QString::fromStdString(error)));
        return 0;
    }
    Log(AV_LOG_INFO, QStringLiteral("online subtitles: saved %1").arg(QString::fromStdString(path)));
    // The written path, not the requested name, is loaded as a subtitle of the open medium.
    AddSubtitleFile(QString::fromStdString(path), -1, true);
    return 1;
}

std::intptr_t CMainFrame::OnUploadRequest(SubtitleInfo& request)
{
    if (!m_engine) return 0;
    // The upload takes the currently selected subtitle track. It must come from an external file;
    // a track without a file path is refused.
    const int position = m_engine->CurrentTrack(MediaPlayer::kTrackSubtitle);
    MediaPlayer::CStreamList track;
    if (position < 0 || !m_engine->Tracks().Get(position, &track) || track.file_path.empty()) return 0;
    QFile file(QString::fromStdString(track.file_path));
    // Files that cannot be opened, or are larger than 16 << 20 bytes (16,777,216), are refused
    // before any reading.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxUploadBytes) return 0;
    const QByteArray bytes = file.readAll();
    const QFileInfo media(m_currentPath);
    request.mediaPath = m_currentPath.toStdString();
    // Name and format come from the medium, not the subtitle file: film.mkv gives "film" and
    // ".mkv".
    request.fileName = media.completeBaseName().toStdString();
    request.format = "." + media.suffix().toStdString();
    request.data.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // An empty subtitle file yields 0 even though the request fields are already filled in.
    return request.data.empty() ? 0 : 1;
}

// The reports go to their windows, and to the log.
void CMainFrame::OnSubtitleReport(const SubtitleReport& report)
{
    if (report.target == SubtitleWorkflowHost::kUploadWindow) {
        // Upload reports build the upload window if needed, then return without reaching the
        // search handling.
        if (SubtitleUpDlg* window = SubtitleUploadDialog())
            window->OnReport(report.message, report.wParam, report.object);
        if (report.message == Msg::kUploadResult)
            Log(AV_LOG_INFO, QStringLiteral("online subtitles: upload result %1").arg(report.wParam));
        return;
    }
    // A search that was replaced (a refresh, another media) keeps reporting until its threads end:
    // only the latest one reaches the window. Chosen downloads (no search) always do.
    if (report.search != 0 && (!m_subtitles || report.search != m_subtitles->CurrentSearch())) return;
    if (SubtitleDlDlg* window = OnlineSubtitlesDialog())
        window->OnReport(report.message, report.wParam, report.lParam, report.object);
    // The object is a result or a request for most reports; the cases below read it as that.
    const auto* info = static_cast<const SubtitleInfo*>(report.object);
    switch (report.message) {
        case Msg::kSearchStarting:
            // The OSD note appears only while the search window is not visible, so the same news
            // is not shown twice.
            if (!m_subtitleDlDlg || !m_subtitleDlDlg->isVisible())
                m_view->OSD().Show(tr("Searching subtitles online..."));
            break;
        case Msg::kSearchThreadStarts:
            if (info && info->provider)
                Log(AV_LOG_INFO,
                    QStringLiteral("online subtitles: asking %1").arg(QString::fromStdString(info->provider->Name())));
            break;
        case Msg::kSearchThreadDone: {
            const auto* results = static_cast<const std::vector<SubtitleInfo>*>(report.object);
            // A missing list is logged as zero results.
            const qsizetype count = results ? static_cast<qsizetype>(results->size()) : 0;
            // Done logs at info level, anything else as a warning. Labels: done, failed, and any
            // other code as aborted.
            Log(report.wParam == kSubtitleDone ? AV_LOG_INFO : AV_LOG_WARNING,
                QStringLiteral("online subtitles: search %1, %2 found")
                    .arg(report.wParam == kSubtitleDone     ? QStringLiteral("done")
                         : report.wParam == kSubtitleFailed ? QStringLiteral("failed")
                                                            : QStringLiteral("aborted"))
                    .arg(count));
            if (results) {
                // Each result is logged at verbose level with its language code, file name and
                // provider name.
                for (const SubtitleInfo& r : *results)
                    Log(AV_LOG_VERBOSE,
                        QStringLiteral("  [%1] %2 (%3)")
                            .arg(QString::fromStdString(r.languageCode), QString::fromStdString(r.fileName),
                                 QString::fromStdString(r.provider ? r.provider->Name() : std::string())));
            }
            break;
        }
        case Msg::kDownloadStarts:
            Log(AV_LOG_INFO, QStringLiteral("online subtitles: downloading %1").arg(NameOf(info)));
            break;
        case Msg::kDownloadDone:
            Log(AV_LOG_INFO, QStringLiteral("online subtitles: downloaded %1").arg(NameOf(info)));
            break;
        case Msg::kDownloadFailed: {
            // An aborted download is only logged, with no OSD message.
            if (report.wParam == kSubtitleAborted) {
                Log(AV_LOG_INFO, QStringLiteral("online subtitles: download aborted: %1").arg(NameOf(info)));
                break;
            }
            // A failure without an entry, or with id -1, is shown as a missing internet connection
            // rather than a named failed download.
            const QString text = info && info->id != -1 ? tr("Subtitle download failed: %1").arg(NameOf(info))
                                                        : tr("Online subtitles: no internet connection");
            Log(AV_LOG_WARNING, text);
            m_view->OSD().Show(text);
            break;
        }
        case Msg::kSearchTaskDone:
            // A nonzero wParam marks the search as aborted; zero as finished.
            Log(AV_LOG_INFO, report.wParam ? QStringLiteral("online subtitles: search aborted")
                                           : QStringLiteral("online subtitles: search finished"));
            break;
        default:
            break;
    }
}
