// The idle picture of the video view.
#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <SDL.h>

#include "app/pelmora_view.h"

// Draws a 300×96 transparent image with a steel-blue circle, 88 px across at (4,4), on the left. A
// white play triangle sits inside the circle. The name is set in bold 36-pixel text in the
// right-hand 196-pixel strip, centred vertically.
QImage CPelmoraView::BuiltInLogo()
{
    QImage logo(300, 96, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 130, 180));
    painter.drawEllipse(QRectF(4, 4, 88, 88));
    QPainterPath play;
    play.moveTo(36, 26);
    play.lineTo(72, 48);
    play.lineTo(36, 70);
    play.closeSubpath();
    painter.setBrush(QColor(250, 250, 255));
    painter.drawPath(play);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(36);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(211, 211, 211));
    painter.drawText(QRect(104, 0, 196, 96), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Pelmora"));
    return logo;
}

// Makes a software renderer on the view's SDL window for this one frame, clears it to black, draws
// the picture centred and presents it. The renderer is destroyed afterwards. If there is no window
// or the renderer cannot be created, the method returns and nothing is drawn.
void CPelmoraView::PaintIdlePicture(const QImage& logo)
{
    SDL_Window* window = m_sdlWindow.Get();
    if (!window)
        return;
    // A still picture needs no GL context: SDL's software renderer draws into the X framebuffer.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer)
        return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // A null logo falls back to the built-in one. Converting to ARGB32 makes the bytes fit
    // SDL_PIXELFORMAT_ARGB8888 below. The surface only borrows these bits, so `picture` must stay
    // alive until the surface is freed.
    const QImage picture = (logo.isNull() ? BuiltInLogo() : logo).convertToFormat(QImage::Format_ARGB32);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uchar*>(picture.constBits()), picture.width(), picture.height(), 32,
        static_cast<int>(picture.bytesPerLine()), SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        if (SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface)) {
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(renderer, &w, &h);
            // Example: a 1280×720 output and a 300×96 picture give a target at (490, 312). A
            // window smaller than the picture gives negative offsets, and the picture is clipped
            // on both sides.
            const SDL_Rect target{(w - picture.width()) / 2, (h - picture.height()) / 2, picture.width(),
                                  picture.height()};
            // Blending lets the transparent pixels around the logo show the black clear colour
            // instead of drawing their own colour.
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_RenderCopy(renderer, texture, nullptr, &target);
            SDL_DestroyTexture(texture);
        }
        SDL_FreeSurface(surface);
    }
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
}
