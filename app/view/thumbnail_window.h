// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <QWidget>

#include "media/sdl_renderer.h"
#include "media/sdl_texture.h"
#include "media/sdl_window.h"

class QLabel;

namespace MediaPlayer {
class ThumbnailMaker;
}

// The seek-bar preview (dialog 503): a frameless popup with the hovered time and the picture of
// that time, drawn by SDL into its picture area. Pictures are made one at a time on the popup's
// own thread; a newer hover replaces a request still waiting. Destroying the popup stops the
// running request at its next packet and joins the thread before anything is freed.
class ThumbnailWindow : public QWidget {
    Q_OBJECT
public:
    enum { kTimeLabel = 1151, kPicture = 1152 };
    static constexpr int kPictureMessage = 6024;

    explicit ThumbnailWindow(QWidget* seekBar);
    Q_DISABLE_COPY_MOVE(ThumbnailWindow)
    ~ThumbnailWindow() override;

    // The SDL window and renderer on the picture area, then the maker opens `path` on the worker
    // thread. False when SDL cannot draw here; a maker that cannot open the media (a live input,
    // no picture) shows nothing ever after.
    bool Start(const std::string& path, int videoStream, bool hardware);
    // Hovering at `timeUs`: the label, the place centred on `globalX` with the bottom 5 pixels
    // above `sliderTop` (global), and a request for the picture.
    void ShowAt(std::int64_t timeUs, int globalX, int sliderTop);
    bool Failed() const { return m_failed; }
    // Pictures shown so far (for tests and the log).
    int PicturesShown() const { return m_shown; }
    QWidget* PictureArea() const { return m_picture; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Run(const std::string& path, int videoStream, bool hardware);
    void Stop();
    void Present(const struct AVFrame* frame);

    QLabel* m_label = nullptr;
    QWidget* m_picture = nullptr;
    SDL::SDLWindow m_sdlWindow;
    SDL::SDLRenderer m_renderer;
    SDL::SDLTexture m_texture;
    std::unique_ptr<MediaPlayer::ThumbnailMaker> m_maker;  // used by the worker only, once started

    std::mutex m_mutex;  // guards m_requested and m_aborted
    std::condition_variable m_wake;
    std::optional<std::int64_t> m_requested;  // the hover waiting for the worker
    bool m_aborted = false;
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_visible{false};
    std::thread m_worker;
    int m_shown = 0;
};
