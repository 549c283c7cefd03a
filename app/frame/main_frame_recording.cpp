// SPDX-License-Identifier: GPL-3.0-or-later
// Recording state on the control bar, and the three snapshot commands.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include "app/settings/app_settings.h"
#include "app/frame/main_window.h"
#include "app/commands/main_frame_commands.h"
#include "app/view/object_holder.h"
#include "app/app_services.h"
#include "app/frame/snapshot_name.h"
#include "engine/pelmora.h"
#include "engine/recorder.h"
#include "media/snapshot.h"
#include "platform/desktop_wallpaper.h"
#include "platform/startup_ini.h"
#include "platform/string_table.h"

namespace {

// Translation in the "Pelmora" context, so these strings share one entry group.
QString Text(const char* text)
{
    return QCoreApplication::translate("Pelmora", text);
}

// The window's pixels as a frame the snapshot encoders take.
AVFrame* FrameOf(const QImage& image)
{
    // Converted first so every row has four bytes per pixel in a known order for the copy below.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    AVFrame* frame = av_frame_alloc();
    if (!frame) return nullptr;
    frame->format = AV_PIX_FMT_BGRA;  // ARGB32 in memory on a little-endian machine
    frame->width = pixels.width();
    frame->height = pixels.height();
    // Buffers are aligned to 32 bytes. On failure the frame is freed and null is returned; on
    // success the caller owns the frame.
    if (av_frame_get_buffer(frame, 32) < 0) {
        av_frame_free(&frame);
        return nullptr;
    }
    // Copied row by row because Qt's line length and the frame's linesize may differ. Each row
    // copies width × 4 bytes, for example 7680 bytes for 1920 pixels.
    for (int y = 0; y < pixels.height(); ++y)
        memcpy(frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0], pixels.constScanLine(y),
               static_cast<size_t>(pixels.width()) * 4);
    return frame;
}

}  // namespace

// m_recordingShown remembers what the control bar last showed. The failure message appears only on
// a change from recording to not recording while the recorder holds a negative failure code, so it
// is shown once per failure.
void CMainFrameCommands::ShowRecordingState()
{
    MediaPlayer::Pelmora* engine = m_engine.Engine();
    const bool open = engine && engine->Usable();
    const bool recording = engine && engine->IsRecording();
    if (m_recordingShown && !recording && engine && engine->RecorderState().Failure() < 0) {
        // The output failed (disk full, folder gone); playback goes on.
        ShowOSD(Text("Recording stopped: %1 cannot be written")
                    .arg(QString::fromStdString(engine->RecorderState().Path())));
    }
    m_recordingShown = recording;
    // The bar gets both states: whether a medium is open and whether it is recording.
    m_frame.ControlBar().SetRecording(open, recording);
}

QString CMainFrameCommands::NextSnapshotPath()
{
    // An empty folder setting is treated like a folder that cannot be created.
    const QString folder = m_settings.SnapShotFilePath;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        av_log(nullptr, AV_LOG_ERROR, "Cannot create the snapshot folder '%s'\n", qUtf8Printable(folder));
        // Every caller checks for this empty path and then saves nothing.
        return {};
    }
    // The startup file in the data folder is read for SnapshotName::Stamp, which builds the stamp
    // from it and the current time.
    CStartupIni ini(m_app.DataFolder());
    const QString stamp =
        SnapshotName::Stamp(m_settings.SnapShotSequentialNumber != 0, ini, QDateTime::currentDateTime());
    return SnapshotName::FilePath(folder, m_settings.SnapShotPrefix, stamp, m_settings.SnapShotFileExtension);
}

void CMainFrameCommands::ShowSaved(const QString& path)
{
    ShowOSD(Str(388) + QStringLiteral(": ") + path);
}

void CMainFrameCommands::SnapshotOfPicture(bool asWallpaper)
{
    MediaPlayer::Pelmora* engine = m_engine.Engine();
    // A snapshot of the picture needs an open medium with a video stream; audio-only media give
    // nothing.
    if (!engine || !engine->Usable() || engine->VideoStreamIndex() < 0) return;
    AVFrame* picture = engine->GetPictureWithSubtitles();
    if (!picture) return;
    const QString path = NextSnapshotPath();
    MediaPlayer::Snapshot snapshot(path.toStdString(), picture);
    // The Snapshot is built even with an empty path, but the short-circuit skips Save, so nothing
    // is written.
    if (path.isEmpty() || snapshot.Save() < 0) return;
    // The path Save actually used is shown and set as wallpaper, not the requested one.
    const QString saved = QString::fromStdString(snapshot.SavedPath());
    ShowSaved(saved);
    if (!asWallpaper) return;
    QString error;
    // A wallpaper failure is logged and shown, but the saved file stays.
    if (!DesktopWallpaper::Set(saved, &error)) {
        av_log(nullptr, AV_LOG_WARNING, "%s\n", qUtf8Printable(error));
        ShowOSD(error);
    }
}

void CMainFrameCommands::SnapshotOfWindow()
{
    // Falls back to the primary screen when the window has none.
    QScreen* screen = m_frame.Window().screen() ? m_frame.Window().screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // From the screen: the picture SDL draws is not in Qt's own rendering of the window.
    const QRect area = m_frame.Window().frameGeometry();
    const QImage shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (shot.isNull()) return;
    // FrameOf copies the grabbed image into a frame the snapshot encoders take.
    AVFrame* frame = FrameOf(shot);
    if (!frame) return;
    const QString path = NextSnapshotPath();
    MediaPlayer::Snapshot snapshot(path.toStdString(), frame);
    if (path.isEmpty() || snapshot.Save() < 0) return;
    ShowSaved(QString::fromStdString(snapshot.SavedPath()));
}
