// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commands/main_frame_commands.h"

#include <SDL.h>

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>

#include "app/dialogs/preferences/custom_property_sheet.h"
#include "app/settings/app_settings.h"
#include "app/commands/command_handlers.h"
#include "app/commands/command_ids.h"
#include "app/commands/command_update.h"
#include "app/frame/main_window.h"
#include "app/commands/main_menu.h"
#include "app/commands/menu_languages.h"
#include "app/view/object_holder.h"
#include "app/view/osd_window.h"
#include "app/app_services.h"
#include "app/settings/mru_file_and_url_list.h"
#include "app/view/pelmora_view.h"
#include "app/frame/playlist_save.h"
#include "app/view/slider_ctrl_ex.h"
#include "app/view/thumbnail_window.h"
#include "engine/pelmora.h"
#include "media/sdl_init.h"
#include "platform/known_folders.h"
#include "platform/language.h"
#include "platform/profile_store.h"
#include "platform/shell_location.h"
#include "platform/string_table.h"
#include "playlist/play_list.h"

using namespace CommandId;

// Construction order matters: CCommandUpdate holds a reference to the handlers, and CMainMenu
// needs the handlers and the update rules, so each is made after what it uses. This object serves
// as ICommandTarget for all three.
CMainFrameCommands::CMainFrameCommands(IMainWindow& frame, IAppServices& app, CAppSettings& settings)
    : m_frame(frame), m_app(app), m_settings(settings)
{
    m_handlers = std::make_unique<CCommandHandlers>(*this);
    m_update = std::make_unique<CCommandUpdate>(*this, *m_handlers);
    m_menu = std::make_unique<CMainMenu>(m_frame.Window(), *this, *m_handlers, *m_update);
    m_menu->BuildMenuBar(*m_frame.Window().menuBar());

    CPelmoraView& view = m_frame.View();
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is rebuilt and refreshed just before each popup so recent files, tracks and check
    // states are current. Tying the connection to m_menu ends it when the menu is destroyed.
    QObject::connect(&view, &QWidget::customContextMenuRequested, m_menu.get(), [this, &view](const QPoint& at) {
        m_menu->RebuildDynamic();
        m_menu->RefreshAll();
        m_menu->ContextMenu().popup(view.mapToGlobal(at));
    });
}

CMainFrameCommands::~CMainFrameCommands() = default;

void CMainFrameCommands::Execute(int id)
{
    m_menu->Trigger(id);
}

void CMainFrameCommands::SetEngine(MediaPlayer::Pelmora* engine)
{
    m_engine.Attach(engine);
}

ICommandEngine* CMainFrameCommands::CommandEngine()
{
    // Only an attached engine is exposed; otherwise commands see null, meaning no media.
    return m_engine.Engine() ? &m_engine : nullptr;
}

QString CMainFrameCommands::CurrentPath() const
{
    return m_frame.CurrentMedia();
}

bool CMainFrameCommands::OpenMedia(const QString& path, int playlistItem)
{
    return m_frame.OpenMedia(path, -1, -1, -1, 0, playlistItem);
}

void CMainFrameCommands::CloseMedia(bool ended)
{
    m_frame.CloseMedia(ended);
}

bool CMainFrameCommands::OpenByExtension(const QString& path, bool play, bool allowSubtitles)
{
    return m_frame.OpenByExtension(path, play, allowSubtitles);
}

bool CMainFrameCommands::AddSubtitleFile(const QString& path, int position, bool withMessage)
{
    return m_frame.AddSubtitleFile(path, position, withMessage);
}

int CMainFrameCommands::PlaylistCount() const
{
    return m_frame.PlayList().DisplayedCount();
}

int CMainFrameCommands::PlaylistCurrentItem(QString* path) const
{
    const int index = m_frame.PlayList().CurrentIndex();
    // The path is filled only for a valid index and a non-null pointer, so callers may pass null
    // to get the index alone.
    if (index >= 0 && path) *path = QString::fromStdString(m_frame.PlayList().ItemAt(index).Location());
    return index;
}

void CMainFrameCommands::PlayNext()
{
    m_frame.PlayList().PlayNext();
}

void CMainFrameCommands::PlayPrevious()
{
    m_frame.PlayList().PlayPrevious();
}

void CMainFrameCommands::ClearPlaylist()
{
    m_frame.PlayList().ClearAll();
}

void CMainFrameCommands::PlaylistSettingsChanged()
{
    m_frame.SyncPlaylistSettings();
}

QStringList CMainFrameCommands::RecentFiles() const
{
    QStringList entries;
    const CMRUFileAndURLList& recent = m_app.RecentFileList();
    // Blank entries (never filled, or cleared) are no files: they get no menu item.
    for (int i = 0; i < recent.Size(); ++i) {
        if (!recent[i].isEmpty()) entries << recent[i];
    }
    return entries;
}

QStringList CMainFrameCommands::AudioDevices() const
{
    QStringList devices;
    // At start-up the sound may still be starting: the menu lists the devices when it opens.
    if (!SDL::AudioReady()) return devices;
    // Output devices are counted (capture flag 0). A negative error count skips the loop, and a
    // null name becomes an empty entry so list positions still match SDL device indexes.
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        devices << QString::fromUtf8(name ? name : "");
    }
    return devices;
}

std::vector<int> CMainFrameCommands::InterfaceLanguages() const
{
    return InterfaceLanguagesIn(CLanguageLoader::DefaultFolders());
}

int CMainFrameCommands::CurrentLanguage() const
{
    return m_app.LanguageId();
}

void CMainFrameCommands::StoreLanguage(int langId)
{
    // Written under the root section key "LanguageId"; nothing happens without a profile.
    if (CProfileStore* profile = m_app.Profile())
        profile->WriteProfileInt(QString(), QStringLiteral("LanguageId"), langId);
}

bool CMainFrameCommands::IsFullScreen() const
{
    return m_frame.IsFullScreen();
}

bool CMainFrameCommands::IsBarVisible(int commandId) const
{
    switch (commandId) {
        case kMenuBar:
            return m_frame.Window().menuBar()->isVisible();
        case kStatusBar: {
            // Only a status bar that is a direct child of the window counts; without one the item
            // reads as hidden.
            const auto* bar = m_frame.Window().findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
            return bar && bar->isVisible();
        }
        case kControlBar:
            return m_frame.ControlBar().isVisible();
        case kPlaylist:
            return m_frame.IsPlaylistPaneVisible();
        default:
            return false;
    }
}

void CMainFrameCommands::SetAlwaysOnTop(bool onTop)
{
    m_frame.SetAlwaysOnTop(onTop);
}

void CMainFrameCommands::ShowOSD(const QString& text)
{
    m_frame.View().OSD().Show(text);
}

void CMainFrameCommands::ShowInformation(const QString& text)
{
    QMessageBox::information(&m_frame.Window(), Str(57344), text);
}

void CMainFrameCommands::RefreshStatus()
{
    m_frame.ShowStreamInfo();
}

void CMainFrameCommands::Repaint()
{
    m_frame.Window().update();
}

void CMainFrameCommands::ShowVolume(int volume)
{
    m_frame.SetVolume(volume);
}

void CMainFrameCommands::StartThumbnails(int videoStream)
{
    // The previous popup is stopped first, which also clears the seek bar's handlers. If Start
    // fails, the old popup is gone and no new one is installed.
    StopThumbnails();
    CSliderCtrlEx& seek = m_frame.ControlBar().SeekBar();
    auto window = std::make_unique<ThumbnailWindow>(&seek);
    if (!window->Start(m_frame.CurrentMedia().toStdString(), videoStream, m_settings.EnableHwAccelThumnailMaker != 0))
        return;
    m_thumbnails = std::move(window);
    // The handlers capture a raw pointer; it stays valid because StopThumbnails clears them before
    // releasing the window.
    ThumbnailWindow* popup = m_thumbnails.get();
    seek.SetHoverHandler(
        [popup](std::int64_t timeUs, QPoint global) { popup->ShowAt(timeUs, global.x(), global.y()); });
    seek.SetLeaveHandler([popup] { popup->hide(); });
}

void CMainFrameCommands::StopThumbnails()
{
    CSliderCtrlEx& seek = m_frame.ControlBar().SeekBar();
    // Handlers are cleared before reset so no hover or leave event reaches a freed popup.
    seek.SetHoverHandler({});
    seek.SetLeaveHandler({});
    m_thumbnails.reset();
}

void CMainFrameCommands::ShowButtons()
{
    m_frame.ShowControlState();
    // Recording state is refreshed together with the control buttons, so the record button follows
    // each button update.
    ShowRecordingState();
}

// Created when missing, so the first recording has somewhere to go.
QString CMainFrameCommands::VideosFolder() const
{
    QString folder = KnownFolders::VideosFolder();
    // An empty folder is returned as is; the path is returned even if mkpath fails.
    if (!folder.isEmpty()) QDir().mkpath(folder);
    return folder;
}

// The save dialog of both lists; empty when cancelled.
QString CMainFrameCommands::AskForPlaylistFile()
{
    QFileDialog dialog(&m_frame.Window());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QString::fromLatin1(kPlaylistSaveFilter));
    // The chosen filter decides the format of a name typed without its extension.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    // The typed name and the selected filter together give the final path, adding the extension of
    // the chosen format when the name lacks one.
    return QString::fromStdString(
        PlaylistPathForFilter(dialog.selectedFiles().front().toStdString(), dialog.selectedNameFilter().toStdString()));
}

void CMainFrameCommands::FrameCommand(int id)
{
    switch (id) {
        case kSavePlaylist:
            // An empty path means the dialog was cancelled, and nothing is written.
            if (const QString path = AskForPlaylistFile(); !path.isEmpty())
                m_frame.PlayList().ExportPlaylist(path.toStdString());
            break;
        case kMediaLocation:
            OpenMediaLocation(m_frame.CurrentMedia());
            break;
        case kSaveRecentList:
            if (const QString path = AskForPlaylistFile(); !path.isEmpty()) {
                std::vector<std::string> recent;
                // RecentFiles already drops blank slots, so the saved list has no empty entries.
                for (const QString& entry : RecentFiles()) recent.push_back(entry.toStdString());
                SaveRecentListFile(recent, path.toStdString());
            }
            break;
        case kFullScreen:
            m_frame.OnCommand(kFullScreen);
            break;
        case kExit:
            m_frame.Window().close();
            break;
        case kMenuBar:
            m_frame.Window().menuBar()->setVisible(!m_frame.Window().menuBar()->isVisible());
            break;
        case kStatusBar:
            if (auto* bar = m_frame.Window().findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
                bar->setVisible(!bar->isVisible());
            break;
        case kControlBar:
            m_frame.ControlBar().setVisible(!m_frame.ControlBar().isVisible());
            break;
        case kPlaylist:
            m_frame.TogglePlaylistPane();
            break;
        case kSnapshotFrame:
        case kSnapshotWallpaper:
            // One snapshot routine serves both items; only the wallpaper flag differs.
            SnapshotOfPicture(id == kSnapshotWallpaper);
            break;
        case kSnapshotWindow:
            SnapshotOfWindow();
            break;
        case kEffects:
            ShowEffectsDialog();
            break;
        case kDefaultAppView:
            ResetAppView();
            break;
        case kClearRecentList: {
            // The list keeps its size (Remove leaves a blank at the end): remove last to first.
            CMRUFileAndURLList& recent = m_app.RecentFileList();
            for (int i = recent.Size() - 1; i >= 0; --i) recent.Remove(i);
            break;
        }
        case kOpenMultipleFiles:
            m_frame.OpenMultipleFiles(true);
            break;
        case kOpenFolder:
            m_frame.OpenFolder(true);
            break;
        case kOpenPlaylist:
            m_frame.OpenPlaylistFile();
            break;
        case kOpenNetworkStream:
            m_frame.OpenNetworkStream();
            break;
        case kOpenClipboardStream:
            m_frame.OpenClipboardStream();
            break;
        case kOpenCaptureDevice:
            m_frame.OpenCaptureDevice();
            break;
        case kLogMessage:
            m_frame.ShowLogWindow();
            break;
        case kMediaInformation:
            m_frame.ShowMediaInformation();
            break;
        case kAbout:
            m_frame.ShowAbout();
            break;
        case kKeyboardShortcuts:
            m_frame.ShowKeyboardShortcuts();
            break;
        case kSubtitlesOnline:
            m_frame.ShowOnlineSubtitles();
            break;
        case kUploadSubtitle:
            m_frame.ShowSubtitleUpload();
            break;
        default:
            // Any other id is looked up as a preferences page; ids that map to no page (negative)
            // are ignored.
            if (const int page = CCustomPropertySheet::PageOfCommand(id); page >= 0) m_frame.ShowPreferences(page);
            break;
    }
}

void CMainFrameCommands::ShowEffectsDialog()
{
    MediaPlayer::Pelmora* engine = m_engine.Engine();
    if (!engine) return;
    // The dialog starts from the last applied values, but its on/off state is read from the
    // engine, since the engine may have changed it.
    CVideoVisualEffectsDlg::Values initial = m_effectValues;
    initial.enabled = engine->Effects();
    CVideoVisualEffectsDlg dialog(initial, &m_frame.Window());
    dialog.SetApplyHandler([this](const CVideoVisualEffectsDlg::Values& values) {
        // Values are remembered even when they cannot be applied, so the next dialog opens with
        // them.
        m_effectValues = values;
        // The media may have closed while the dialog was open.
        MediaPlayer::Pelmora* current = m_engine.Engine();
        // The same open test as ICommandEngine::IsOpen: bit 1 set and bit 8 clear.
        if (!current || (current->State() & 9) != 1) return;
        // The dialog works in percent; for example, contrast 150 becomes 1.5 and 100 becomes 1.0.
        current->SetContrast(values.contrast / 100.0);
        current->SetBrightness(values.brightness / 100.0);
        current->SetSaturation(values.saturation / 100.0);
        current->SetEffects(values.enabled);  // last: it asks for the filter rebuild
    });
    dialog.exec();
}

// Every theme colour and both subtitle colours back to their defaults, then shown again.
void CMainFrameCommands::ResetAppView()
{
    // A default-constructed CAppSettings supplies the default colours. Only the listed members are
    // copied; every other setting stays as it is.
    const CAppSettings defaults;
    for (int CAppSettings::*colour : {&CAppSettings::CustomTheme_TextClr,
                                      &CAppSettings::CustomTheme_BkClr,
                                      &CAppSettings::CustomTheme_StatusBarBkClr,
                                      &CAppSettings::CustomTheme_StatusBarTextClr,
                                      &CAppSettings::CustomTheme_AutoHideBtnBkClr,
                                      &CAppSettings::CustomTheme_AutoHideBtnTextClr,
                                      &CAppSettings::CustomTheme_DisabledTextClr,
                                      &CAppSettings::CustomTheme_GradientStartClr,
                                      &CAppSettings::CustomTheme_GradientFinishClr,
                                      &CAppSettings::CustomTheme_HightlightMenuItemClr,
                                      &CAppSettings::CustomTheme_HightlightTextClr,
                                      &CAppSettings::CustomTheme_SliderChannelClr,
                                      &CAppSettings::CustomTheme_SliderChannelProgressClr,
                                      &CAppSettings::CustomTheme_SliderThumbFillClr,
                                      &CAppSettings::CustomTheme_SliderThumbLineClr,
                                      &CAppSettings::CustomTheme_TooltipBkClr,
                                      &CAppSettings::CustomTheme_TooltipTextClr,
                                      &CAppSettings::CustomTheme_CaptionBkClr,
                                      &CAppSettings::CustomTheme_CaptionTextClr,
                                      &CAppSettings::FontStyle_TextColor,
                                      &CAppSettings::FontStyle_OutlineColor})
        m_settings.*colour = defaults.*colour;
    // The theme is applied after all the colours are copied, so the window redraws once with the
    // full set.
    m_frame.ApplyTheme();
}
