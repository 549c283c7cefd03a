// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/view/thumbnail_window.h"

#include <system_error>

#include <QGuiApplication>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

extern "C" {
#include <libavutil/frame.h>
}
#include <SDL.h>

#include "app/view/slider_ctrl_ex.h"
#include "engine/thumbnail_maker.h"
#include "media/pixel_format_table.h"
#include "media/sdl_render_setup.h"
#include "platform/window_message.h"

namespace {

// The picture area has this fixed size in logical pixels. Start scales the SDL window by the
// device pixel ratio.
constexpr int kPictureWidth = 208;  // 145 x 106 dialog units, less the label
constexpr int kPictureHeight = 117;

// av_frame_free takes the address of the pointer, so it cannot be the shared_ptr deleter directly.
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// The SDL drawing surface: a native child Qt never paints.
class SdlSurfaceWidget : public QWidget {
public:
    // A null paint engine with WA_PaintOnScreen keeps Qt from painting into the window. The two
    // background attributes stop Qt from clearing what SDL drew.
    explicit SdlSurfaceWidget(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedSize(kPictureWidth, kPictureHeight);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}
};

}  // namespace

// A frameless tool window that takes no focus, so hovering the seek bar never steals keyboard
// focus.
ThumbnailWindow::ThumbnailWindow(QWidget* seekBar)
    : QWidget(seekBar, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_maker(std::make_unique<MediaPlayer::ThumbnailMaker>())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("ThumbnailWindow"));
    setStyleSheet(QStringLiteral("ThumbnailWindow { background: black; } QLabel { color: white; }"));
    // A plain QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    m_label = new QLabel(QStringLiteral("00:00:00"), this);
    // The numeric object names let findChild locate the children by these ids.
    m_label->setObjectName(QString::number(kTimeLabel));
    m_label->setAlignment(Qt::AlignCenter);
    m_picture = new SdlSurfaceWidget(this);
    m_picture->setObjectName(QString::number(kPicture));
    layout->addWidget(m_label);
    layout->addWidget(m_picture);
    // Sizing now makes width() and height() valid for ShowAt's placement before the first show.
    adjustSize();
}

ThumbnailWindow::~ThumbnailWindow()
{
    // The worker is stopped and joined first, because it uses the maker. The SDL objects are then
    // freed in reverse order of creation.
    Stop();
    m_texture.Release();
    m_renderer.Destroy();
    m_sdlWindow.Destroy();
}

bool ThumbnailWindow::Start(const std::string& path, int videoStream, bool hardware)
{
    // Only one start is allowed, and only on xcb, where winId is an X window that SDL can adopt.
    if (m_worker.joinable() || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    // winId forces the native window to exist.
    const WId id = m_picture->winId();
    // SDL takes the X window id in a pointer.
    if (!m_sdlWindow.CreateFrom(reinterpret_cast<const void*>(id))) return false;  // NOLINT(performance-no-int-to-ptr)
    // At a ratio of 2, the SDL window becomes 416x234 device pixels.
    const qreal ratio = m_picture->devicePixelRatioF();
    SDL_SetWindowSize(m_sdlWindow.Get(), static_cast<int>(kPictureWidth * ratio),
                      static_cast<int>(kPictureHeight * ratio));
    bool displayDisabled = false;
    if (!SDL::CreateEngineRenderer(m_renderer, m_sdlWindow.Get(), SDL::RendererOptions{}, displayDisabled))
        return false;
    m_renderer.SetDrawColor(0, 0, 0, 255);
    // Set before the thread starts, so the maker is never touched from two threads at once.
    m_maker->SetRendererInfo(m_renderer.Info());
    try {
        // The path is copied into the lambda, so the caller's string need not outlive the thread.
        // A failure to create the thread returns false.
        m_worker = std::thread([this, path, videoStream, hardware] { Run(path, videoStream, hardware); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ThumbnailWindow::ShowAt(std::int64_t timeUs, int globalX, int sliderTop)
{
    if (m_failed) return;
    m_label->setText(CSliderCtrlEx::FormatTime(timeUs));
    // Centred on globalX with the bottom 5 pixels above sliderTop: a height of 140 with sliderTop
    // 900 puts the top at y 755.
    move(globalX - width() / 2, sliderTop - 5 - height());
    if (!isVisible()) show();
    {
        std::lock_guard lock(m_mutex);
        // Overwriting drops any older request the worker has not yet taken, so only the newest
        // hover waits.
        m_requested = timeUs;
    }
    m_wake.notify_one();
}

void ThumbnailWindow::showEvent(QShowEvent* event)
{
    // Atomic because the worker reads it to skip decoding while the popup is hidden.
    m_visible = true;
    QWidget::showEvent(event);
}

void ThumbnailWindow::hideEvent(QHideEvent* event)
{
    m_visible = false;
    QWidget::hideEvent(event);
}

// Runs on the worker thread: it opens the media once, then serves one request at a time until
// aborted.
void ThumbnailWindow::Run(const std::string& path, int videoStream, bool hardware)
{
    m_maker->hardware = hardware;
    if (!m_maker->Open(path, videoStream)) {
        // Atomic because ShowAt reads it on the GUI thread to stop showing the popup.
        m_failed = true;
        return;
    }
    for (;;) {
        std::int64_t time;
        {
            std::unique_lock lock(m_mutex);
            // The predicate covers spurious wakeups and a notify sent before the wait began.
            m_wake.wait(lock, [this] { return m_aborted || m_requested; });
            if (m_aborted) return;
            // Taking and clearing the request under the lock lets a hover during decoding queue
            // the next request.
            time = *m_requested;
            m_requested.reset();
        }
        // A request that arrives while the popup is hidden, or whose decode fails, is dropped
        // rather than kept.
        if (!m_visible || !m_maker->MakeThumbnail(time)) continue;
        // The picture travels as its own reference: the maker reuses its frame for the next request.
        std::shared_ptr<AVFrame> picture(av_frame_clone(m_maker->Frame()), FrameDeleter());
        // Posted so that the SDL drawing happens on the GUI thread, in event().
        if (picture) PostWindowMessage(this, kPictureMessage, 0, 0, picture);
    }
}

void ThumbnailWindow::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a worker that is waiting or about to wait sees it.
        m_aborted = true;
        m_requested.reset();
    }
    m_maker->Abort();
    m_wake.notify_one();
    // Joins only when Start launched a thread.
    if (m_worker.joinable()) m_worker.join();
}

bool ThumbnailWindow::event(QEvent* event)
{
    if (CWindowMessage::MessageOf(event) == kPictureMessage) {
        auto* message = static_cast<CWindowMessage*>(event);
        // A picture that arrives after the popup hides is dropped. The message is consumed either
        // way.
        if (const AVFrame* picture = message->Payload<AVFrame>(); picture && isVisible()) Present(picture);
        return true;
    }
    return QWidget::event(event);
}

void ThumbnailWindow::Present(const AVFrame* frame)
{
    // The picture's own matrix, as the video view uses it (SDL would guess by the small size).
    const auto format = static_cast<AVPixelFormat>(frame->format);
    const MediaPlayer::YuvMatrix matrix =
        MediaPlayer::YuvMatrixFor(format, frame->color_range, frame->colorspace, frame->height);
    m_texture.SetSize(frame->width, frame->height);
    // A failed upload leaves the previous picture on screen and restores the automatic conversion
    // mode.
    if (m_texture.UploadFrame(m_renderer, format, frame->data, frame->linesize, matrix) < 0) {
        SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_AUTOMATIC);
        return;
    }
    m_renderer.SetLogicalSize(frame->width, frame->height);
    m_renderer.Clear();
    // The YUV conversion mode is global SDL state, so it is set only around this copy and restored
    // to automatic afterwards.
    SDL_SetYUVConversionMode(m_texture.YuvMode());
    // Textures stored bottom-up are flipped vertically during the copy.
    m_renderer.CopyEx(m_texture, nullptr, nullptr, 0, m_texture.BottomUp() ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    m_renderer.Present();
    SDL_SetYUVConversionMode(SDL_YUV_CONVERSION_AUTOMATIC);
    // Counts only pictures that were actually presented.
    ++m_shown;
}
