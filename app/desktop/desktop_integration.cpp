// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/desktop_integration.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QUrl>

#include "app/settings/app_settings.h"
#include "app/commands/command_ids.h"
#include "app/frame/main_window.h"
#include "engine/pelmora.h"
#include "platform/desktop_notifications.h"
#include "platform/launcher_entry.h"
#include "platform/media_hot_keys.h"
#include "platform/path_is_url.h"
#include "platform/string_table.h"
#include "playlist/play_list.h"

namespace {

// The seek bar's full range. ShowProgress passes it as the maximum, so the launcher shows
// value/32767 as a fraction.
constexpr int kSeekBarMax = 32767;
// The volume setting runs 0..128 and MPRIS volume runs 0.0..1.0. For example, nVolume 64 is
// published as 0.5, and SetVolume(0.5) gives lround(64.0) = 64.
constexpr int kVolumeMax = 128;

}  // namespace

// All four desktop services are built on the given bus. The media keys are translated into the
// frame's own commands, and a first Refresh publishes the state before any change is reported.
CDesktopIntegration::CDesktopIntegration(IMainWindow& frame, CAppSettings& settings, const QDBusConnection& bus)
    : m_frame(frame),
      m_settings(settings),
      m_mpris(std::make_unique<CMprisService>(*this, bus)),
      m_launcher(std::make_unique<CLauncherEntry>(bus)),
      m_notifications(std::make_unique<CDesktopNotifications>(bus)),
      m_hotKeys(std::make_unique<CMediaHotKeys>())
{
    // Clicking the start-of-playback notification brings the window forward.
    connect(m_notifications.get(), &CDesktopNotifications::Activated, this, &CDesktopIntegration::Raise);
    // Key ids other than these four are ignored.
    connect(m_hotKeys.get(), &CMediaHotKeys::HotKey, this, [this](int id) {
        switch (id) {
            case CMediaHotKeys::kNext:
                return m_frame.OnCommand(CommandId::kNext);
            case CMediaHotKeys::kPrevious:
                return m_frame.OnCommand(CommandId::kPrevious);
            case CMediaHotKeys::kPlayPause:
                return m_frame.OnCommand(CommandId::kPlayPause);
            case CMediaHotKeys::kStop:
                return m_frame.OnCommand(CommandId::kStop);
            default:
                return;
        }
    });
    Refresh();
}

CDesktopIntegration::~CDesktopIntegration() = default;

bool CDesktopIntegration::Paused() const
{
    const MediaPlayer::Pelmora* engine = m_frame.Engine();
    return engine && (engine->State() & MediaPlayer::kStatePausedByUser);
}

MprisStatus CDesktopIntegration::CurrentStatus() const
{
    MprisStatus status;
    const MediaPlayer::Pelmora* engine = m_frame.Engine();
    CPlayList& playList = m_frame.PlayList();
    const int count = playList.DisplayedCount();
    // Clamping keeps an out-of-range setting inside 0..1.
    status.volume = std::clamp(m_settings.nVolume, 0, kVolumeMax) / double(kVolumeMax);
    // Repeat 1 is published as "Track", 2 as "Playlist" and any other value as "None";
    // SetLoopStatus uses the same numbers.
    status.loopStatus = m_settings.Repeat == 1   ? QStringLiteral("Track")
                        : m_settings.Repeat == 2 ? QStringLiteral("Playlist")
                                                 : QStringLiteral("None");
    status.shuffle = m_settings.Shuffle != 0;
    // Next and previous only need shown playlist entries, so they stay available with nothing
    // open.
    status.canGoNext = status.canGoPrevious = count > 0;
    status.canPlay = engine || count > 0;
    // With no engine open, playback status, rate, pause, seek, track id and metadata keep the
    // MprisStatus defaults.
    if (!engine) return status;
    status.playbackStatus = Paused() ? QStringLiteral("Paused") : QStringLiteral("Playing");
    status.rate = engine->Speed();
    status.canPause = true;
    status.canSeek = engine->Duration() > 0;
    // The engine serial makes each opened media a new track object path, so clients can tell one
    // media from the next.
    status.trackId = QStringLiteral("/org/mpris/MediaPlayer2/pelmora/track/%1").arg(m_frame.EngineSerial());
    status.lengthUs = std::max<qlonglong>(0, engine->Duration());
    const QString path = m_frame.CurrentMedia();
    // URLs are passed through as they are, and local paths become file URLs.
    status.url = PathIsURL(path) ? path : QUrl::fromLocalFile(path).toString();
    const int current = playList.CurrentIndex();
    // Playlist metadata is used only when the playlist has a current entry (index 0 or more).
    if (current >= 0) {
        const CPlayListItem item = playList.ItemAt(current);
        if (!item.Artist().empty()) status.artists << QString::fromStdString(item.Artist());
        status.album = QString::fromStdString(item.Album());
        status.title = QString::fromStdString(item.Title());
    }
    // The media's own title first, as the window title has it.
    if (const QString title = QString::fromStdString(engine->Title()); !title.isEmpty()) status.title = title;
    // The title falls back in order: media title, playlist title, the frame's display name, then
    // the bare file name.
    if (status.title.isEmpty()) status.title = m_frame.DisplayName();
    if (status.title.isEmpty()) status.title = QFileInfo(path).fileName();
    return status;
}

void CDesktopIntegration::Refresh()
{
    const MprisStatus status = CurrentStatus();
    m_mpris->Update(status);
    // An empty track id means no engine is open, so the launcher state is cleared. Otherwise it
    // shows paused or normal.
    m_launcher->SetState(status.trackId.isEmpty() ? CLauncherEntry::State::kNone
                         : Paused()               ? CLauncherEntry::State::kPaused
                                                  : CLauncherEntry::State::kNormal);
}

void CDesktopIntegration::PlaybackStarted()
{
    Refresh();
    // The notification is shown only when the setting is on and the window is minimised.
    if (m_settings.ToastNotifications && m_frame.Window().isMinimized())
        m_notifications->Show(Str(57344), m_frame.DisplayName(), ToastPicture());
}

void CDesktopIntegration::ShowProgress(int seekBarValue)
{
    // Negative values, meaning no position, leave the launcher's progress unchanged.
    if (seekBarValue >= 0) m_launcher->SetValue(seekBarValue, kSeekBarMax);
}

void CDesktopIntegration::SeekDone(int seconds)
{
    // Seconds become microseconds for the Seeked signal; for example, 90 becomes 90,000,000.
    m_mpris->AnnounceSeek(qlonglong(seconds) * 1000000);
}

void CDesktopIntegration::ApplyHotKeys()
{
    // Call again after the setting changes: it grabs or releases the keys to match.
    if (m_settings.GlobalHotKeys)
        m_hotKeys->Register();
    else
        m_hotKeys->Unregister();
}

void CDesktopIntegration::Closing()
{
    // Releases only when the setting is on, since ApplyHotKeys grabbed the keys only in that case.
    if (m_settings.GlobalHotKeys) m_hotKeys->Unregister();
    m_launcher->SetState(CLauncherEntry::State::kNone);
}

QString CDesktopIntegration::ToastPicture()
{
    const QString dir = QCoreApplication::applicationDirPath();
    // The folder beside the program is tried first, then the installed share folder. The first one
    // that exists is returned as a canonical path, or an empty string if neither exists.
    for (const QString& candidate : {dir + QStringLiteral("/img/PelmoraToast.png"),
                                     dir + QStringLiteral("/../share/pelmora/img/PelmoraToast.png")})
        if (QFileInfo(candidate).isFile()) return QFileInfo(candidate).canonicalFilePath();
    return {};
}

void CDesktopIntegration::Raise()
{
    // Only the minimised bit is cleared, so a maximised or full-screen state survives before show,
    // raise and activate.
    if (m_frame.Window().isMinimized())
        m_frame.Window().setWindowState(m_frame.Window().windowState() & ~Qt::WindowMinimized);
    m_frame.Window().show();
    m_frame.Window().raise();
    m_frame.Window().activateWindow();
}

void CDesktopIntegration::Quit()
{
    m_frame.Window().close();
}

void CDesktopIntegration::PlayPause()
{
    // With a media open this toggles. With nothing open it starts the playlist, because there is
    // nothing to toggle.
    if (m_frame.Engine())
        m_frame.OnCommand(CommandId::kPlayPause);
    else
        Play();
}

void CDesktopIntegration::Play()
{
    if (m_frame.Engine()) {
        // The toggle is sent only when paused, so a Play request never pauses a media that is
        // already playing.
        if (Paused()) m_frame.OnCommand(CommandId::kPlayPause);
        return;
    }
    // Nothing open: the playlist's current entry, or its first. Never a file dialog.
    CPlayList& playList = m_frame.PlayList();
    // CurrentIndex is -1 when no entry is current, so playback starts at entry 0.
    if (playList.DisplayedCount() > 0) playList.PlayItemAt(std::max(0, playList.CurrentIndex()));
}

void CDesktopIntegration::Pause()
{
    if (m_frame.Engine() && !Paused()) m_frame.OnCommand(CommandId::kPlayPause);
}

void CDesktopIntegration::Stop()
{
    if (m_frame.Engine()) m_frame.OnCommand(CommandId::kStop);
}

void CDesktopIntegration::Next()
{
    m_frame.OnCommand(CommandId::kNext);
}

void CDesktopIntegration::Previous()
{
    m_frame.OnCommand(CommandId::kPrevious);
}

void CDesktopIntegration::SeekBy(qlonglong offsetUs)
{
    MediaPlayer::Pelmora* engine = m_frame.Engine();
    // Seeking needs a usable engine with a known, positive duration; otherwise the request is
    // dropped.
    if (!engine || !engine->Usable() || engine->Duration() <= 0) return;
    const qlonglong target = PositionUs() + offsetUs;
    // Past the end is the next track, as for any remote control.
    if (target >= engine->Duration()) return Next();
    // Targets before the start are clamped. For example, at 5 s an offset of -10 s gives
    // -5,000,000 us, which seeks to 0.
    engine->SeekTo(std::max<qlonglong>(0, target));
}

void CDesktopIntegration::SeekTo(qlonglong positionUs)
{
    MediaPlayer::Pelmora* engine = m_frame.Engine();
    if (engine && engine->Usable() && engine->Duration() > 0) engine->SeekTo(positionUs);
}

void CDesktopIntegration::OpenUri(const QString& uri)
{
    const QUrl url(uri);
    // Local file URIs go through the same path as dropped files. Remote URIs are opened only when
    // their lowercased scheme is one the service advertises, and anything else is ignored.
    if (url.isLocalFile()) {
        m_frame.DropFiles({url.toLocalFile()});
    } else if (MprisUriSchemes().contains(url.scheme().toLower())) {
        m_frame.OpenUrl(uri);
    }
}

void CDesktopIntegration::SetVolume(double volume)
{
    // NaN is ignored because the clamp would not catch it; other values are clamped to 0..1 before
    // scaling.
    if (std::isnan(volume)) return;
    m_frame.SetVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * kVolumeMax)));
}

void CDesktopIntegration::SetLoopStatus(const QString& status)
{
    const int wanted = status == QLatin1String("Track") ? 1 : status == QLatin1String("Playlist") ? 2 : 0;
    // Unknown strings would otherwise map to 0 and switch repeat off, so they are rejected here.
    if (wanted == 0 && status != QLatin1String("None")) return;
    // Repeat steps through none, track, playlist: at most two steps reach any of them.
    for (int i = 0; i < 2 && m_settings.Repeat != wanted; ++i) m_frame.OnCommand(CommandId::kToggleRepeat);
}

void CDesktopIntegration::SetShuffle(bool on)
{
    // Toggles only when the current setting differs, so repeated requests for the same state
    // change nothing.
    if ((m_settings.Shuffle != 0) != on) m_frame.OnCommand(CommandId::kToggleShuffle);
}

qlonglong CDesktopIntegration::PositionUs() const
{
    const MediaPlayer::Pelmora* engine = m_frame.Engine();
    if (!engine || !engine->Usable()) return 0;
    const double seconds = engine->Position();
    // NaN or negative positions read as 0. Otherwise seconds are scaled to microseconds and
    // truncated, so 1.5 s gives 1,500,000.
    return std::isnan(seconds) || seconds < 0 ? 0 : static_cast<qlonglong>(seconds * 1e6);
}
