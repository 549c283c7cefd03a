// SPDX-License-Identifier: GPL-3.0-or-later
// The open dialogs and the information windows of the main window: multiple files, folder,
// network stream, clipboard, capture device; the log window, media information and About.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QProgressDialog>

extern "C" {
#include <libavutil/error.h>
}

#include "app/settings/app_settings.h"
#include "app/dialogs/about_sheet.h"
#include "app/dialogs/keyboard_shortcuts_dialog.h"
#include "app/dialogs/capture_device_dialog.h"
#include "app/dialogs/custom_topbar.h"
#include "app/dialogs/logging_dialog.h"
#include "app/dialogs/media_info_sheet.h"
#include "app/dialogs/network_dialog.h"
#include "app/dialogs/open_dialogs.h"
#include "app/frame/main_frame.h"
#include "app/app_services.h"
#include "app/view/slider_ctrl_ex.h"
#include "app/desktop/update_checker.h"
#include "app/online/video_site_playlist.h"
#include "engine/pelmora.h"
#include "platform/path_is_url.h"
#include "platform/string_table.h"
#include "playlist/natural_order.h"
#include "playlist/play_list.h"

namespace {

// Sets the dialog's top bar to the custom theme's background and text colours, converting each
// stored colour value with CSliderCtrlEx::FromColorRef.
void ApplyTopbarTheme(CCustomTopbar& bar, const CAppSettings& settings)
{
    bar.SetColors(CSliderCtrlEx::FromColorRef(settings.CustomTheme_BkClr),
                  CSliderCtrlEx::FromColorRef(settings.CustomTheme_TextClr));
}

}  // namespace

// Splits the paths in two. Those whose extension is in the subtitle search filter go to
// AddSubtitleFile one by one. All other paths go to the playlist in a single AddFiles call.
void CMainFrame::AddPaths(const QStringList& paths, bool play)
{
    // Taken before anything is added. When new rows are appended at the end, this count is also
    // the index of the first new row: with 5 rows shown and 3 added, row 5 is played.
    const int before = m_playList->DisplayedCount();
    std::vector<std::string> files;
    for (const QString& path : paths) {
        // Subtitle files go to the open media; playlist files are imported where they stand in the list.
        if (ExtensionInList(path.toStdString(), m_settings.SubtitleSearchFilter.toStdString()))
            AddSubtitleFile(path, -1, true);
        else
            files.push_back(path.toStdString());
    }
    // When every path was a subtitle, the playlist is not touched at all.
    if (!files.empty()) m_playList->AddFiles(files);
    // Playback starts only when the displayed count actually grew. If nothing new became visible,
    // nothing plays, even with play set.
    if (play && m_playList->DisplayedCount() > before) m_playList->PlayItemAt(before);
}

void CMainFrame::OpenMultipleFiles(bool play)
{
    const QStringList paths = AskForMultipleFiles(this);
    // An empty list means the dialog was cancelled or nothing was chosen, so nothing happens.
    if (!paths.isEmpty()) AddPaths(paths, play);
}

void CMainFrame::OpenFolder(bool play)
{
    QString folder;
    // Only the dialog's starting choice. AskForFolder writes back what the user picked.
    bool subFolders = true;
    if (!AskForFolder(this, &folder, &subFolders)) return;
    const int before = m_playList->DisplayedCount();
    m_playList->AddFolder(folder.toStdString(), subFolders);
    // Same rule as AddPaths: the first newly shown row plays, and only if the count grew.
    if (play && m_playList->DisplayedCount() > before) m_playList->PlayItemAt(before);
}

void CMainFrame::OpenPlaylistFile()
{
    const QString path = AskForPlaylist(this);
    // Every failure of OpenByExtension is reported with the same AVERROR_INVALIDDATA code,
    // whatever the real cause.
    if (!path.isEmpty() && !OpenByExtension(path, true, false)) ShowFailure(path, AVERROR_INVALIDDATA);
}

void CMainFrame::OpenNetworkStream()
{
    QString address;
    {
        // The dialog lives in its own block so it is destroyed before OpenUrl runs. Opening
        // therefore starts only after the dialog has finished its own work.
        CNetworkDialog dialog(m_app.Profile(), this);
        ApplyTopbarTheme(dialog.TopBar(), m_settings);
        dialog.SetAddToPlaylist(m_settings.URLAddtoPlaylist != 0);
        // Accepting the dialog is what counts as a request to play.
        const bool played = dialog.exec() == QDialog::Accepted;
        m_settings.URLAddtoPlaylist = dialog.AddToPlaylist() ? 1 : 0;  // Cancel keeps the choice too
        // The address is read only on accept. After Cancel it stays empty, so the check below
        // opens nothing.
        if (played) address = dialog.Url();
    }  // the recent URL list is written here
    if (!address.isEmpty()) OpenUrl(address);
}

// Not trimmed and not remembered: the clipboard's text is opened as it stands when it is a URL.
void CMainFrame::OpenClipboardStream()
{
    // Only the regular clipboard is read, not the X11 selection. Empty text or text that is not a
    // URL is ignored.
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (!text.isEmpty() && PathIsURL(text)) OpenUrl(text);
}

void CMainFrame::OpenUrl(const QString& address)
{
    // A video-site playlist address is read in the background and returns here at once. Any other
    // address, or a playlist read that could not start, opens directly.
    if (ExpandVideoSitePlaylist(address)) return;
    OpenUrlAsMedia(address);
}

void CMainFrame::OpenUrlAsMedia(const QString& address)
{
    // In add-to-playlist mode OpenMedia is never called from here. The address is only looked up
    // in the list, and a negative row means nothing plays.
    if (m_settings.URLAddtoPlaylist) {
        // An address already listed (a retry of a failed one too) plays from its row.
        if (const int row = m_playList->ListLocation(address.toStdString(), true); row >= 0)
            m_playList->PlayItemAt(row);
        return;
    }
    OpenMedia(address, -1, -1, -1, 0, -1);
}

// The resolver may take half a minute on a long list: it runs beside the window, which shows a
// "Reading playlist..." window with Cancel meanwhile. A list that cannot be read opens as an address.
bool CMainFrame::ExpandVideoSitePlaylist(const QString& url)
{
    // Returning false hands the address back to OpenUrl, which opens it as plain media.
    if (!VideoSitePlaylist::IsPlaylistUrl(url)) return false;
    // Built on the first playlist address and kept for every later read.
    if (!m_playlistReader) m_playlistReader = std::make_unique<VideoSitePlaylistReader>();
    // Cancels any read still running and closes its window first. This keeps at most one read and
    // one progress window at a time.
    EndPlaylistReading();
    // The address is captured by value, so the fallback still has it when the reader reports
    // later. An empty result opens the address itself instead of adding rows.
    const bool started = m_playlistReader->Start(url, [this, url](const std::vector<VideoSiteEntry>& entries) {
        EndPlaylistReading();
        if (entries.empty())
            OpenUrlAsMedia(url);
        else
            AddVideoSiteEntries(entries);
    });
    // Fails before any progress window exists, so there is nothing to clean up.
    if (!started) return false;
    // A range of 0 to 0 makes the dialog a busy indicator without a percentage.
    m_playlistProgress = new QProgressDialog(Str(33250), Str(33251), 0, 0, this);
    m_playlistProgress->setWindowTitle(Str(57344));
    // The window deletes itself when closed. m_playlistProgress only points at it and is cleared
    // in EndPlaylistReading, so it never dangles there.
    m_playlistProgress->setAttribute(Qt::WA_DeleteOnClose);
    // Shows the window at once instead of after QProgressDialog's default delay.
    m_playlistProgress->setMinimumDuration(0);
    // Cancel ends the read through the same method the finished callback uses.
    connect(m_playlistProgress, &QProgressDialog::canceled, this, [this] { EndPlaylistReading(); });
    m_playlistProgress->show();
    return true;
}

void CMainFrame::EndPlaylistReading()
{
    if (m_playlistReader) m_playlistReader->Cancel();
    // std::exchange clears the member before the window is touched. Disconnecting first keeps a
    // canceled signal raised while closing from calling back into this method.
    if (QProgressDialog* window = std::exchange(m_playlistProgress, nullptr)) {
        window->disconnect(this);
        window->close();
    }
}

void CMainFrame::AddVideoSiteEntries(const std::vector<VideoSiteEntry>& entries)
{
    // Clears the filter before counting, so the new rows are visible and the count before adding
    // indexes the first of them. The metadata scan is paused while rows are added and restarted
    // afterwards.
    m_playList->ClearFilter();
    m_playList->StopMetadataScan();
    const int before = m_playList->DisplayedCount();
    for (const VideoSiteEntry& entry : entries) {
        CPlayListItem item;
        item.SetLocation(entry.location.toStdString());
        item.SetTitle(entry.title.toStdString());
        item.SetArtist(entry.artist.toStdString());
        item.SetDescription(entry.description.toStdString());
        item.SetDuration(entry.durationUs);
        m_playList->AddItem(item);
    }
    // Reported once for the whole batch, and only when the displayed count changed.
    if (m_playList->DisplayedCount() != before) DisplayedCountChanged(m_playList->DisplayedCount());
    m_playList->StartMetadataScan();
    if (m_playList->DisplayedCount() > before) m_playList->PlayItemAt(before);
}

void CMainFrame::OpenCaptureDevice()
{
    CCaptureDeviceDialog dialog(this);
    ApplyTopbarTheme(dialog.TopBar(), m_settings);
    if (dialog.exec() != QDialog::Accepted) return;
    // An accepted dialog with empty input text opens nothing.
    if (const QString input = dialog.InputText(); !input.isEmpty()) OpenMedia(input, -1, -1, -1, 0, -1);
}

LoggingDialog& CMainFrame::LogWindow()
{
    // Created on first request with the frame as parent, then reused by every later call.
    if (!m_logWindow) m_logWindow = new LoggingDialog(this);
    return *m_logWindow;
}

void CMainFrame::ShowLogWindow()
{
    // Raising and activating brings a window that is already open to the front, not just a newly
    // shown one.
    LoggingDialog& window = LogWindow();
    window.show();
    window.raise();
    window.activateWindow();
}

void CMainFrame::ShowMediaInformation()
{
    // Without an engine or an open, usable medium there is no sheet at all.
    if (!m_engine || !m_engine->Usable()) return;
    // The information is collected once, when the sheet opens; it does not follow later changes.
    CMediaInfoSheet sheet(CollectMediaInfo(*m_engine), this);
    sheet.exec();
}

void CMainFrame::ShowAbout()
{
    AboutInfoSheet sheet(&m_app.Updater(), this);
    sheet.exec();
}

void CMainFrame::ShowKeyboardShortcuts()
{
    KeyboardShortcutsDialog dialog(*m_keyboard, this);
    dialog.exec();
}
