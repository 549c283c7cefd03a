#include "app/main_frame.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include "app/app_settings.h"
#include "app/pelmora_app.h"
#include "platform/string_table.h"
#include "platform/window_message.h"

Q_LOGGING_CATEGORY(lcFrame, "pelmora.frame")

CMainFrame::CMainFrame(CPelmoraApp& app, CAppSettings& settings, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_settings(settings)
{
    setWindowTitle(Str(57344));
    setObjectName(QStringLiteral("CMainFrame"));
    resize(960, 600);
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::event(QEvent* event)
{
    if (CWindowMessage::MessageOf(event) == WindowMessages::kCommandLine) {
        auto* message = static_cast<CWindowMessage*>(event);
        message->SetResult(OnCommandLine(message->WParam(), message->LParam()));
        return true;
    }
    return QMainWindow::event(event);
}

std::intptr_t CMainFrame::OnCommandLine(std::uintptr_t wParam, std::intptr_t lParam)
{
    const auto* arguments = reinterpret_cast<const QStringList*>(wParam);
    if (!arguments)
        return 0;
    std::vector<std::string> argv;
    for (qsizetype i = 0; i < arguments->size() && i < lParam; ++i)
        argv.push_back(arguments->at(i).toStdString());
    qCInfo(lcFrame, "command line of a later start: %d arguments", static_cast<int>(argv.size()));
    return CarryOutForwardedCommandLine(argv, *this);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    CloseMedia();
    QMainWindow::closeEvent(event);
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
    m_settings.VolumeMute = !m_settings.VolumeMute;
}

int CMainFrame::RepeatMode() const
{
    return m_settings.Repeat;
}

void CMainFrame::ToggleRepeat()
{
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
    CloseMedia();
    m_currentMedia = media;
    m_app.AddToRecentFileList(media);
    qCInfo(lcFrame, "open media: %s", qUtf8Printable(media));
}

void CMainFrame::AddSubtitleFile(const QString& path)
{
    if (m_currentMedia.isEmpty())
        return;
    qCInfo(lcFrame, "subtitle file: %s", qUtf8Printable(path));
}

void CMainFrame::ToggleFullScreen()
{
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

bool CMainFrame::FileExists(const QString& path) const
{
    return QFileInfo(path).isFile();
}
