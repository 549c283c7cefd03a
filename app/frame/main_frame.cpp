// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frame/main_frame.h"

#include <utility>

#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include "app/settings/app_settings.h"
#include "app/view/custom_theme.h"
#include "app/view/custom_visual_manager.h"
#include "app/desktop/desktop_integration.h"
#include "app/dialogs/subtitle_dl_dlg.h"
#include "app/dialogs/subtitle_up_dlg.h"
#include "app/settings/engine_settings.h"
#include "app/commands/keyboard_manager.h"
#include "app/commands/main_frame_commands.h"
#include "app/commands/main_menu.h"
#include "app/view/object_holder.h"
#include "app/online/online_subtitles.h"
#include "app/online/video_site_playlist.h"
#include "app/view/osd_window.h"
#include "app/app_services.h"
#include "app/view/pelmora_view.h"
#include "app/desktop/power_actions.h"
#include "app/view/slider_ctrl_ex.h"
#include "engine/pelmora.h"
#include "platform/power_session.h"
#include "platform/session_bus.h"
#include "platform/string_table.h"
#include "platform/window_message.h"
#include "playlist/play_list.h"
#include "subtitles/subtitle_manager.h"
#include "playlist/widgets/data_list_ctrl.h"
#include "playlist/widgets/play_list_view.h"

Q_LOGGING_CATEGORY(lcFrame, "pelmora.frame")

namespace {

constexpr int kResumeCheckIntervalMs = 1000;
constexpr int kScanHoldMaxMs = 3000;

}  // namespace

bool CMainFrame::s_pausedForSuspend = false;
bool CMainFrame::s_pausedForLock = false;

CMainFrame::CMainFrame(IAppServices& app, CAppSettings& settings, QWidget* parent)
    : CustomFrameWnd(parent), m_app(app), m_settings(settings)
{
    setWindowTitle(Str(57344));
    setObjectName(QStringLiteral("CMainFrame"));
    resize(960, 600);
    setMinimumSize(640, 320);
    setAcceptDrops(true);
    // Only while no native window exists: changing the flags later would recreate the video's.
    if (m_settings.VideoAlwaysOnTop) setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new CPelmoraView(central);
    m_controlBar = new CObjectHolder(m_settings, this, central);
    m_controlBar->setObjectName(QStringLiteral("CObjectHolder"));
    layout->addWidget(m_view, 1);
    layout->addWidget(m_controlBar);
    setCentralWidget(central);

    m_idlePane = new QLabel(statusBar());
    m_infoPane = new QLabel(statusBar());
    m_infoPane->setObjectName(QStringLiteral("pane299"));
    m_infoPane->setMinimumWidth(110);
    m_infoPane->setToolTip(Str(202));
    m_infoPane->installEventFilter(this);
    statusBar()->addWidget(m_idlePane, 1);
    statusBar()->addPermanentWidget(m_infoPane);

    m_view->OSD().Enable(m_settings.OSDWindow != 0);
    m_view->OSD().SetFont(m_settings.OSDWindowFont, m_settings.OSDWindowFontSize, m_settings.OSDWindowFontBold != 0);
    m_view->SetControlBarHeight(CObjectHolder::kHeight);
    // Both presses of a double click arrive as clicks (each toggles play/pause, so together they
    // leave it as it was); the double click itself only toggles full screen.
    m_view->SetDoubleClickHandler([this] { OnCommand(32810); });
    m_view->SetClickHandler([this] {
        if (m_settings.EnablePlayPauseOnScreen && m_engine && m_engine->Usable()) OnCommand(32860);
    });
    m_view->SetControlBarHandler([this](bool show) {
        if (m_fullScreen) m_controlBar->setVisible(show);
    });
    m_view->SetRedrawHandler([this] { PaintView(); });
    m_view->installEventFilter(this);
    // The view holds the keyboard's focus by default and takes it back on a click, so the
    // one-letter shortcuts reach the window whatever was clicked before.
    m_view->setFocusPolicy(Qt::ClickFocus);
    m_view->setFocus();
    connect(m_controlBar, &CObjectHolder::Command, this, &CMainFrame::OnCommand);
    m_resumeTimer = new QTimer(this);
    m_resumeTimer->setInterval(kResumeCheckIntervalMs);
    connect(m_resumeTimer, &QTimer::timeout, this, &CMainFrame::StoreResumePosition);
    connect(m_controlBar, &CObjectHolder::TotalTimeClicked, this, &CMainFrame::ToggleTimeMode);

    m_playList = std::make_unique<CPlayList>(this);
    SyncPlaylistSettings();
    m_commands = std::make_unique<CMainFrameCommands>(*this, m_app, m_settings);
    CreateKeyboardManager();

    m_ownPowerSession = std::make_unique<CPowerSession>();
    m_ownPowerActions = std::make_unique<CPowerSessionActions>(*m_ownPowerSession);
    SetPowerSession(m_ownPowerSession.get());
    SetPowerActions(m_ownPowerActions.get());

    CreatePlaylistPane();
    LoadSavedPlaylist();
    SetVolume(m_settings.nVolume);
    ApplyTheme();
    RestorePlacement();
    CreateSubtitleManager();
    m_desktop = std::make_unique<CDesktopIntegration>(*this, m_settings, SessionBusIfRunning());
    m_desktop->ApplyHotKeys();
    // Artist and album arrive from the playlist's metadata scan after the media started; entries
    // added or removed decide whether next, previous and play can do anything.
    connect(this, &CMainFrame::PlaylistMetadataUpdated, m_desktop.get(), &CDesktopIntegration::Refresh,
            Qt::QueuedConnection);
    connect(this, &CMainFrame::PlaylistCountChanged, m_desktop.get(), &CDesktopIntegration::Refresh,
            Qt::QueuedConnection);
}

CMainFrame::~CMainFrame()
{
    // The online workers are stopped while this window can still answer them.
    m_subtitles.reset();
    delete std::exchange(m_subtitleDlDlg, nullptr);
    delete std::exchange(m_subtitleUpDlg, nullptr);
    // The engine goes before the view's SDL window and the playlist it may report to.
    m_engine.reset();
    if (m_commands) m_commands->SetEngine(nullptr);
}

bool CMainFrame::CreateVideoWindow(QString* error)
{
    return m_view->CreateSDLWindow(error);
}

void CMainFrame::ReleaseVideoWindow()
{
    CloseMedia(false);
    m_view->DestroySDLWindow();
}

void CMainFrame::OnCommand(int command)
{
    switch (command) {
        case 32810:
            ToggleFullScreen();
            break;
        default:
            m_commands->Execute(command);
            break;
    }
    ShowControlState();
}

void CMainFrame::ApplyTheme()
{
    CustomTheme::Apply(m_settings);
    const CustomPalette& p = CustomTheme::Palette();
    menuBar()->setStyleSheet(CustomTheme::MenuStyleSheet(p));
    m_commands->Menu().ContextMenu().setStyleSheet(CustomTheme::MenuStyleSheet(p));
    statusBar()->setStyleSheet(CustomTheme::StatusBarStyleSheet(p));
    QToolTip::setPalette(CustomTheme::ToolTipPalette(p));
    QPalette bar = m_controlBar->palette();
    bar.setColor(QPalette::Window, p.background);
    m_controlBar->setPalette(bar);
    m_controlBar->SetIconColor(CustomTheme::IconColorFor(p.background));
    for (int id : {CObjectHolder::kElapsed, CObjectHolder::kTotal, CObjectHolder::kVolumeLabel}) {
        QWidget* label = m_controlBar->Control(id);
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, p.text);
        colours.setColor(QPalette::Window, p.background);
        label->setAutoFillBackground(true);
        label->setPalette(colours);
    }
    for (CSliderCtrlEx* slider : {&m_controlBar->SeekBar(), &m_controlBar->VolumeSlider()})
        slider->SetColors(m_settings.CustomTheme_BkClr, m_settings.CustomTheme_SliderChannelClr,
                          m_settings.CustomTheme_SliderChannelProgressClr, m_settings.CustomTheme_SliderThumbLineClr,
                          m_settings.CustomTheme_SliderThumbFillClr);
    m_playlistView->SetBackgroundColor(p.background);
    if (CDataListCtrl* list = m_playlistView->ListCtrl()) list->SetColors(CustomTheme::ListColorsFor(p));
    if (!qobject_cast<CCustomVisualManager*>(m_playlistDock->style())) {
        auto* manager = new CCustomVisualManager();
        manager->setParent(m_playlistDock);
        m_playlistDock->setStyle(manager);
    }
    if (m_engine) m_engine->SetSubtitleStyle(EngineSettings::SubtitleStyleFrom(m_settings));
    // Everything at once, the window's own caption included.
    UpdateFrame();
    for (QWidget* part : findChildren<QWidget*>()) part->update();
    update();
}

void CMainFrame::ShowControlState()
{
    m_controlBar->ShowSettingsState();
    m_controlBar->SetPlaying(m_engine && !(m_engine->State() & MediaPlayer::kStatePausedByUser));
    if (m_desktop) m_desktop->Refresh();
}

void CMainFrame::SetPowerSession(CPowerSession* session)
{
    if (m_powerSession) disconnect(m_powerSession, nullptr, this, nullptr);
    m_powerSession = session;
    if (!session) return;
    connect(session, &CPowerSession::Suspending, this, [this] { OnSuspendOrLock(s_pausedForSuspend); });
    connect(session, &CPowerSession::Resumed, this, [this] { OnResumeOrUnlock(s_pausedForSuspend); });
    connect(session, &CPowerSession::SessionLocked, this, [this] { OnSuspendOrLock(s_pausedForLock); });
    connect(session, &CPowerSession::SessionUnlocked, this, [this] { OnResumeOrUnlock(s_pausedForLock); });
}

void CMainFrame::SetPowerActions(IPowerActions* actions)
{
    m_power = actions;
}

bool CMainFrame::event(QEvent* event)
{
    if (const int message = CWindowMessage::MessageOf(event); message != 0 && OnWindowMessage(message, event))
        return true;
    // A dialog that closed may leave its image on the video (paused, or between pictures): the
    // window coming back draws the view again.
    if (event->type() == QEvent::WindowActivate) PostWindowMessage(this, WindowMessages::kRedraw);
    return QMainWindow::event(event);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the media information pane opens the media information (after the click's handling).
    if (watched == m_infoPane && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_infoPane->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        QMetaObject::invokeMethod(
            this, [this] { OnCommand(32918); }, Qt::QueuedConnection);
    // Drops on the view are drops on the main window.
    if (watched == m_view) {
        switch (event->type()) {
            case QEvent::DragEnter:
                dragEnterEvent(static_cast<QDragEnterEvent*>(event));
                return true;
            case QEvent::DragMove:
                static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
                return true;
            case QEvent::Drop:
                dropEvent(static_cast<QDropEvent*>(event));
                return true;
            default:
                break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    auto paths = std::make_shared<QStringList>();
    for (const QUrl& url : event->mimeData()->urls())
        *paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    if (paths->isEmpty()) return;
    event->acceptProposedAction();
    // Handled after the drag-and-drop machinery has returned, as message 1030.
    PostWindowMessage(this, WindowMessages::kDropData, 0, 0, paths);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (m_fullScreen) LeaveFullScreen();
    m_desktop->Closing();
    SavePlacement();
    SavePlaylistLayout();
    SavePlaylist();
    CloseMedia(false);
    QMainWindow::closeEvent(event);
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    // The OSD is a top-level window of its own: it follows the view.
    if (m_view->OSD().isVisible()) m_view->OSD().Place();
    QMainWindow::moveEvent(event);
}

std::intptr_t CMainFrame::OnCommandLine(std::uintptr_t wParam, std::intptr_t lParam)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the sender passes its argument list's address in wParam
    const auto* arguments = reinterpret_cast<const QStringList*>(wParam);
    if (!arguments) return 0;
    std::vector<std::string> argv;
    for (qsizetype i = 0; i < arguments->size() && i < lParam; ++i) argv.push_back(arguments->at(i).toStdString());
    qCInfo(lcFrame, "command line of a later start: %d arguments", static_cast<int>(argv.size()));
    return CarryOutForwardedCommandLine(argv, *this);
}

bool CMainFrame::IsMuted() const
{
    return m_settings.VolumeMute != 0;
}

// The command line's switches are the commands themselves, with their OSD and buttons.
void CMainFrame::ToggleMute()
{
    OnCommand(32864);
}

int CMainFrame::RepeatMode() const
{
    return m_settings.Repeat;
}

void CMainFrame::ToggleRepeat()
{
    OnCommand(32867);
}

bool CMainFrame::IsShuffle() const
{
    return m_settings.Shuffle != 0;
}

void CMainFrame::ToggleShuffle()
{
    OnCommand(32868);
}

void CMainFrame::SetVolume(int volume)
{
    m_settings.nVolume = volume;
    m_controlBar->VolumeSlider().setValue(volume);
    m_controlBar->SetVolumeLabel(volume);
    if (m_engine) m_engine->SetVolume(volume);
    if (m_desktop) m_desktop->Refresh();
}

bool CMainFrame::IsOpeningMedia() const
{
    // Between OpenMedia and the start of playback.
    return m_engine && !m_playbackStarted;
}

bool CMainFrame::OpenByExtension(const QString& path)
{
    return OpenByExtension(path, true, false);
}

void CMainFrame::OpenMedia(const QString& media, int videoStream, int audioStream, int subtitleStream,
                           std::int64_t startTimeUs)
{
    OpenMedia(media, videoStream, audioStream, subtitleStream, startTimeUs, -1);
}

void CMainFrame::AddSubtitleFile(const QString& path)
{
    // Before the read thread has chosen its streams a subtitle would be lost: it waits for 1032.
    if (m_engine && !m_playbackStarted)
        m_pendingSubtitle = path;
    else
        AddSubtitleFile(path, -1, true);
}

bool CMainFrame::FileExists(const QString& path) const
{
    return QFileInfo(path).isFile();
}

void CMainFrame::OpenSeveral(const QStringList& paths)
{
    DropFiles(paths);
    // A selection handed over by the desktop brings the running window to the front.
    if (isVisible()) m_desktop->Raise();
}

void CMainFrame::OpenMedia(const std::string& location, int index)
{
    OpenMedia(QString::fromStdString(location), -1, -1, -1, 0, index);
}

void CMainFrame::RunAfterPlaybackAction()
{
    // A media that failed moves the playlist on but never runs the end-of-playback action.
    if (!m_failureAdvance) RunAfterPlaybackAction(m_settings.AfterPlaybackAction);
}

void CMainFrame::PostCloseRequest()
{
    if (!m_failureAdvance) QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::CurrentItemChanged(int index)
{
    emit PlaylistCurrentChanged(index);
}

void CMainFrame::DisplayedCountChanged(int count)
{
    // A failure's line goes with the entry it was about; a search filter only hides that.
    if (m_failureShown && !m_engine && !m_failureLocation.empty() && !m_playList->HasLocation(m_failureLocation)) {
        m_failureShown = false;
        SetIdleMessage(QString());
    }
    emit PlaylistCountChanged(count);
}

void CMainFrame::FilterCleared()
{
    emit PlaylistFilterCleared();
}

void CMainFrame::MetadataUpdated(int mainIndex)
{
    // The scan's artist reaches the picture of sound that plays (queued: the scan's threads call).
    QMetaObject::invokeMethod(
        this,
        [this, mainIndex] {
            if (m_playList->MainIndex(m_playList->CurrentIndex()) == mainIndex) ShowNowPlaying();
        },
        Qt::QueuedConnection);
    emit PlaylistMetadataUpdated(mainIndex);
}

void CMainFrame::HoldScanUntilFirstPicture()
{
    m_playList->HoldMetadataScan();
    QTimer::singleShot(kScanHoldMaxMs, this, [this] { m_playList->ReleaseMetadataScan(); });
}
