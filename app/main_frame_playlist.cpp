// The playlist pane in the main window: made with the frame, shown and hidden by "Playlist"
// (32836), out of the way in full screen, and kept current from the playlist's reports.
#include <QCheckBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QGridLayout>

#include "app/app_settings.h"
#include "app/main_frame.h"
#include "app/pelmora_app.h"
#include "app/slider_ctrl_ex.h"
#include "platform/string_table.h"
#include "playlist/play_list.h"
#include "playlist/widgets/data_list_ctrl.h"
#include "playlist/widgets/persist_view_config.h"
#include "playlist/widgets/play_list_view.h"
#include "playlist/widgets/search_box.h"

namespace {

constexpr int kPaneSize = 500;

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

void CMainFrame::AddFilesToPlaylist()
{
    const QStringList paths =
        QFileDialog::getOpenFileNames(this, QString(), QString(), QStringLiteral("All Files (*)"));
    std::vector<std::string> files;
    for (const QString& path : paths) {
        // Playlists are imported and subtitles go to the open media; nothing starts playing.
        if (!OpenByExtension(path, false, true)) files.push_back(path.toStdString());
    }
    if (!files.empty()) m_playList->AddFiles(files);
}

void CMainFrame::AddFolderToPlaylist()
{
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // room for the check box
    auto* subFolders = new QCheckBox(Str(193), &dialog);
    subFolders->setObjectName(QStringLiteral("6000"));
    subFolders->setChecked(true);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(subFolders, grid->rowCount(), 0, 1, -1);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    m_playList->AddFolder(dialog.selectedFiles().front().toStdString(), subFolders->isChecked());
}
