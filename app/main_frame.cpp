/*
 * Builds the main window: a central widget stacks the video view over the control bar, the view's
 * OSD takes its settings, and the view's double-click and control-bar callbacks are wired back to
 * the frame. Commands from the control bar, the view and forwarded command lines all pass through
 * OnCommand. It handles full screen, mute, repeat and shuffle itself and passes any other number
 * to CMainFrameCommands. Custom window messages arrive through event(). Mute, repeat, shuffle and
 * volume are kept in the shared CAppSettings, so the getters read whatever the toggles last wrote
 * there.
 */
#include "app/main_frame.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>
#include <QVBoxLayout>

#include "app/app_settings.h"
#include "app/main_frame_commands.h"
#include "app/object_holder.h"
#include "app/osd_window.h"
#include "app/pelmora_app.h"
#include "app/pelmora_view.h"
#include "app/slider_ctrl_ex.h"
#include "platform/string_table.h"
#include "platform/window_message.h"

// Log lines below go to category "pelmora.frame", which Qt's logging rules can switch on or off by
// that name.
Q_LOGGING_CATEGORY(lcFrame, "pelmora.frame")

CMainFrame::CMainFrame(CPelmoraApp& app, CAppSettings& settings, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_settings(settings)
{
    setWindowTitle(Str(57344));
    setObjectName(QStringLiteral("CMainFrame"));
    // The starting size lies above the minimum set next, so the frame is never created smaller
    // than 640 by 320.
    resize(960, 600);
    setMinimumSize(640, 320);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    // Zero margins and spacing let the view fill the central area and meet the control bar with no
    // gap.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new CPelmoraView(central);
    m_controlBar = new CObjectHolder(m_settings, this, central);
    // Stretch 1 gives the view all spare height; the control bar keeps its own size.
    layout->addWidget(m_view, 1);
    layout->addWidget(m_controlBar);
    setCentralWidget(central);

    // A nonzero OSDWindow setting enables the OSD; the bold flag is likewise nonzero for true.
    m_view->OSD().Enable(m_settings.OSDWindow != 0);
    m_view->OSD().SetFont(m_settings.OSDWindowFont, m_settings.OSDWindowFontSize, m_settings.OSDWindowFontBold != 0);
    m_view->SetControlBarHeight(CObjectHolder::kHeight);
    // 32810 is the number OnCommand maps to ToggleFullScreen, so a double-click on the view
    // toggles full screen.
    m_view->SetDoubleClickHandler([this] { OnCommand(32810); });
    // The view decides when the control bar shows and the frame only applies that choice.
    m_view->SetControlBarHandler([this](bool show) { m_controlBar->setVisible(show); });
    connect(m_controlBar, &CObjectHolder::Command, this, &CMainFrame::OnCommand);
    // OnCommand's default case dereferences m_commands, so unknown commands need this object to
    // exist.
    m_commands = std::make_unique<CMainFrameCommands>(*this, m_app, m_settings);
}

bool CMainFrame::CreateVideoWindow(QString* error)
{
    return m_view->CreateSDLWindow(error);
}

void CMainFrame::ReleaseVideoWindow()
{
    m_view->DestroySDLWindow();
}

void CMainFrame::OnCommand(int command)
{
    switch (command) {
    case 32810:
        ToggleFullScreen();
        break;
    case 32864:
        ToggleMute();
        break;
    case 32867:
        ToggleRepeat();
        break;
    case 32868:
        ToggleShuffle();
        break;
    default:
        m_commands->Execute(command);
        break;
    }
    // Runs after every command, including those passed on, so a toggled mute, repeat or shuffle
    // shows on the bar at once.
    m_controlBar->ShowSettingsState();
}

void CMainFrame::OnVolume(int volume)
{
    SetVolume(volume);
    m_controlBar->SetVolumeLabel(volume);
    // The volume is taken on a 0 to 128 scale and rounded to a percentage: 96 gives 96/128*100+0.5
    // = 75.5, shown as "Volume: 75%".
    m_view->OSD().Show(QStringLiteral("Volume: %1%").arg(static_cast<int>(volume / 128.0 * 100.0 + 0.5)));
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::event(QEvent* event)
{
    switch (CWindowMessage::MessageOf(event)) {
    case WindowMessages::kCommandLine: {
        auto* message = static_cast<CWindowMessage*>(event);
        // The handler's result goes back to the sender through SetResult; returning true keeps
        // QMainWindow::event from seeing the message.
        message->SetResult(OnCommandLine(message->WParam(), message->LParam()));
        return true;
    }
    case WindowMessages::kVolumeChanged:
        // The new volume travels in LParam.
        OnVolume(static_cast<int>(static_cast<CWindowMessage*>(event)->LParam()));
        return true;
    case WindowMessages::kPositionChanged:
        return true;  // seeking needs an engine
    default:
        break;
    }
    return QMainWindow::event(event);
}

std::intptr_t CMainFrame::OnCommandLine(std::uintptr_t wParam, std::intptr_t lParam)
{
    // WParam carries the address of a QStringList and LParam the count of arguments to take; a
    // null address answers 0 without running anything.
    const auto* arguments = reinterpret_cast<const QStringList*>(wParam);
    if (!arguments)
        return 0;
    std::vector<std::string> argv;
    // Takes the smaller of the list's size and LParam; a zero or negative LParam forwards an empty
    // argument list.
    for (qsizetype i = 0; i < arguments->size() && i < lParam; ++i)
        argv.push_back(arguments->at(i).toStdString());
    qCInfo(lcFrame, "command line of a later start: %d arguments", static_cast<int>(argv.size()));
    // The frame acts as the ICommandLineTarget, and the count returned goes back through
    // SetResult.
    return CarryOutForwardedCommandLine(argv, *this);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The media is closed before the base class handles the close.
    CloseMedia();
    QMainWindow::closeEvent(event);
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    // The OSD is a top-level window of its own: it follows the view.
    if (m_view->OSD().isVisible())
        m_view->OSD().Place();
    QMainWindow::moveEvent(event);
}

void CMainFrame::changeEvent(QEvent* event)
{
    // Only a state change that ends minimised hides the OSD.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        m_view->OSD().Hide();
    QMainWindow::changeEvent(event);
}

void CMainFrame::CloseMedia()
{
    m_currentMedia.clear();
}

bool CMainFrame::IsMuted() const
{
    return m_settings.VolumeMute != 0;
}

void CMainFrame::ToggleMute()
{
    // Any nonzero value becomes 0 and 0 becomes 1.
    m_settings.VolumeMute = !m_settings.VolumeMute;
}

int CMainFrame::RepeatMode() const
{
    return m_settings.Repeat;
}

void CMainFrame::ToggleRepeat()
{
    // Cycles 0, 1, 2 and back to 0; a stored value outside that range, such as 5, also lands on 0.
    m_settings.Repeat = (m_settings.Repeat + 1) % 3;
}

bool CMainFrame::IsShuffle() const
{
    return m_settings.Shuffle != 0;
}

void CMainFrame::ToggleShuffle()
{
    m_settings.Shuffle = !m_settings.Shuffle;
}

void CMainFrame::SetVolume(int volume)
{
    m_settings.nVolume = volume;
    // The slider and the label are moved to the stored value so all three agree.
    m_controlBar->VolumeSlider().setValue(volume);
    m_controlBar->SetVolumeLabel(volume);
}

bool CMainFrame::IsOpeningMedia() const
{
    return false;
}

bool CMainFrame::ExpandVideoSitePlaylist(const QString&)
{
    return false;
}

bool CMainFrame::OpenByExtension(const QString&)
{
    return false;
}

void CMainFrame::OpenMedia(const QString& media, int, int, int, std::int64_t)
{
    // Any earlier media is cleared first; every media opened here is added to the recent file
    // list.
    CloseMedia();
    m_currentMedia = media;
    m_app.AddToRecentFileList(media);
    qCInfo(lcFrame, "open media: %s", qUtf8Printable(media));
}

void CMainFrame::AddSubtitleFile(const QString& path)
{
    // Without open media the subtitle is ignored.
    if (m_currentMedia.isEmpty())
        return;
    qCInfo(lcFrame, "subtitle file: %s", qUtf8Printable(path));
}

void CMainFrame::ToggleFullScreen()
{
    // Entering needs an engine; leaving is always possible.
    if (isFullScreen()) {
        // Leaving shows the control bar again, whatever the view's handler last set while in full
        // screen.
        showNormal();
        m_controlBar->show();
    } else if (HasEngine()) {
        showFullScreen();
    }
}

bool CMainFrame::FileExists(const QString& path) const
{
    // isFile is false for folders and missing paths, so only an existing file counts.
    return QFileInfo(path).isFile();
}
