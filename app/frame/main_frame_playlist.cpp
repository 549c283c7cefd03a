// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist pane in the main window: made with the frame, shown and hidden by "Playlist"
// (32836), out of the way in full screen, and kept current from the playlist's reports.
#include <QDockWidget>
#include <QFileDialog>
#include <QGridLayout>
#include <QLoggingCategory>

extern "C" {
#include <libavutil/log.h>
}

#include "app/settings/app_settings.h"
#include "app/frame/main_frame.h"
#include "app/app_services.h"
#include "app/view/slider_ctrl_ex.h"
#include "platform/string_table.h"
#include "playlist/natural_order.h"
#include "playlist/play_list.h"
#include "playlist/widgets/data_list_ctrl.h"
#include "playlist/widgets/persist_view_config.h"
#include "playlist/widgets/play_list_view.h"
#include "playlist/widgets/search_box.h"

Q_DECLARE_LOGGING_CATEGORY(lcFrame)

namespace {

constexpr int kPaneSize = 500;
// The whole playlist between two runs, in the own format, beside the settings and the database.
constexpr const char* kSavedPlaylistName = "/Playlist.plml";

}  // namespace

void CMainFrame::CreatePlaylistPane()
{
    m_playlistDock = new QDockWidget(Str(156), this);
    m_playlistDock->setObjectName(QStringLiteral("PlaylistPane"));  // its place in the saved state
    m_playlistDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_playlistView = new CPlayListView(m_playList.get(), m_app.Profile(), m_playlistDock);
    m_playlistView->resize(kPaneSize, kPaneSize);
    m_playlistView->SetBackgroundColor(CSliderCtrlEx::FromColorRef(m_settings.CustomTheme_BkClr));
    m_playlistDock->setWidget(m_playlistView);
    addDockWidget(Qt::RightDockWidgetArea, m_playlistDock);
    // At the first start the video keeps most of the window; later the saved state has the
    // width the user gave the pane.
    resizeDocks({m_playlistDock}, {width() / 4}, Qt::Horizontal);

    CDataListCtrl* list = m_playlistView->ListCtrl();
    connect(this, &CMainFrame::PlaylistCountChanged, list, [list](int) { list->RefreshCount(); });
    connect(this, &CMainFrame::PlaylistCurrentChanged, list, [list](int index) {
        if (index >= 0 && index < list->model()->rowCount()) list->scrollTo(list->model()->index(index, 0));
        list->viewport()->update();
    });
    connect(this, &CMainFrame::PlaylistFilterCleared, m_playlistView, [this, list] {
        if (CCustomEditButton* search = m_playlistView->SearchBox()) {
            const QSignalBlocker quiet(search);  // the model has dropped the filter already
            search->clear();
        }
        list->RefreshCount();
    });
    connect(this, &CMainFrame::PlaylistMetadataUpdated, list, [list](int) { list->viewport()->update(); });
    connect(list, &CDataListCtrl::AddFilesRequested, this, &CMainFrame::AddFilesToPlaylist);
    connect(list, &CDataListCtrl::AddFolderRequested, this, &CMainFrame::AddFolderToPlaylist);
    connect(list, &CDataListCtrl::SubtitleFilesDropped, this, [this](const QStringList& paths) {
        for (const QString& path : paths) AddSubtitleFile(path, -1, true);
    });
}

QString CMainFrame::SavedPlaylistPath() const
{
    const QString folder = m_app.DataFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1String(kSavedPlaylistName);
}

void CMainFrame::LoadSavedPlaylist()
{
    const QString path = SavedPlaylistPath();
    if (!path.isEmpty() && m_playList->LoadWholeList(path.toStdString()))
        qCInfo(lcFrame, "saved playlist: %d entries", m_playList->MainCount());
}

void CMainFrame::SavePlaylist()
{
    const QString path = SavedPlaylistPath();
    if (path.isEmpty()) return;
    // Atomic: a crash while writing leaves the list of the last close.
    std::string error;
    if (!m_playList->SaveWholeList(path.toStdString(), &error))
        av_log(nullptr, AV_LOG_ERROR, "Could not save the playlist: %s\n", error.c_str());
}

void CMainFrame::SavePlaylistLayout()
{
    CDataListCtrl* list = m_playlistView->ListCtrl();
    if (PersistViewConfigProfiles* store = list->LayoutStore()) list->SaveColumnLayout(*store);
}

bool CMainFrame::IsPlaylistPaneVisible() const
{
    return m_playlistDock && m_playlistDock->isVisible();
}

void CMainFrame::TogglePlaylistPane()
{
    if (m_fullScreen || !m_playlistDock) return;
    m_playlistDock->setVisible(!m_playlistDock->isVisible());
}

void CMainFrame::HidePlaylistPaneForFullScreen()
{
    m_playlistWasVisible = IsPlaylistPaneVisible();
    if (m_playlistDock) m_playlistDock->hide();
}

void CMainFrame::RestorePlaylistPaneAfterFullScreen()
{
    if (m_playlistDock) m_playlistDock->setVisible(m_playlistWasVisible);
}

// The playlist's "Add file(s)..." and "Add folder...": the open dialogs without playing.
void CMainFrame::AddFilesToPlaylist()
{
    OpenMultipleFiles(false);
}

void CMainFrame::AddFolderToPlaylist()
{
    OpenFolder(false);
}
