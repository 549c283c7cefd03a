// SPDX-License-Identifier: GPL-3.0-or-later
// The idle picture of the video view.
#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <memory>

#include <SDL.h>

#include "app/view/pelmora_view.h"

// Paints a 300x96 transparent image: a filled circle with a light play triangle on the left, and
// the bold name text in the 196-pixel strip to its right, centred vertically.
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

// Builds a 640x120 transparent card: the disc sits at x 16 to 104, and the text column starts at x
// 124 and is 508 pixels wide.
QImage CPelmoraView::NowPlayingPicture(const QString& title, const QString& artist)
{
    QImage card(640, 120, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 130, 180));
    painter.drawEllipse(QRectF(16, 16, 88, 88));
    painter.setBrush(QColor(250, 250, 255));
    const int heights[] = {24, 40, 30, 16};
    // Four bars 8 pixels wide and 12 apart share the baseline y 74 inside the disc. For example,
    // bar 0 spans x 38 to 46 and y 50 to 74, and bar 1 starts at x 50 and rises to y 34.
    for (int i = 0; i < 4; ++i) painter.drawRect(QRectF(38 + i * 12, 74 - heights[i], 8, heights[i]));
    QFont font = painter.font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(235, 235, 235));
    const QRect text(124, 14, 508, 92);
    // When there is an artist, the title box loses its bottom 40 pixels, so the title sits at y 14
    // to 66 with the artist line below it. Without an artist, the title is centred in the full
    // 92-pixel height. Eliding keeps a long title within the column width.
    painter.drawText(text.adjusted(0, 0, 0, artist.isEmpty() ? 0 : -40), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    if (!artist.isEmpty()) {
        font.setPixelSize(22);
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(QColor(190, 190, 190));
        // The artist box starts 52 pixels lower, at y 66, and runs to y 106, so the two lines do
        // not overlap.
        painter.drawText(text.adjusted(0, 52, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(artist, Qt::ElideRight, text.width()));
    }
    return card;
}

// Does nothing without an SDL window. The renderer lives only for this call, so no renderer stays
// on the window to clash with one an engine creates later.
void CPelmoraView::PaintIdlePicture(const QImage& logo)
{
    SDL_Window* window = m_sdlWindow.Get();
    if (!window) return;
    // A still picture needs no GL context: SDL's software renderer draws into the X framebuffer.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // The unique_ptr destroys the renderer on every return path, including the early one below.
    const std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> renderer(
        SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE), SDL_DestroyRenderer);
    if (!renderer) return;
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    // The static is converted only once, on first use. A logo that is passed in is converted on
    // every call, because SDL reads the bits as ARGB8888 and the logo may arrive in any format.
    static const QImage builtIn = BuiltInLogo().convertToFormat(QImage::Format_ARGB32);
    const QImage picture = logo.isNull() ? builtIn : logo.convertToFormat(QImage::Format_ARGB32);
    // The surface borrows the image's bits and row stride. `picture` is declared before it, so it
    // is destroyed after it and the bits outlive the surface.
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uchar*>(picture.constBits()), picture.width(), picture.height(),
                                           32, static_cast<int>(picture.bytesPerLine()), SDL_PIXELFORMAT_ARGB8888),
        SDL_FreeSurface);
    // The texture goes before the renderer it belongs to.
    const std::unique_ptr<SDL_Texture, decltype(&SDL_DestroyTexture)> texture(
        surface ? SDL_CreateTextureFromSurface(renderer.get(), surface.get()) : nullptr, SDL_DestroyTexture);
    // If the surface or texture fails, only the black fill is presented.
    if (texture) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer.get(), &w, &h);
        // Centres the picture at its natural size. In a 1280x720 output, a 300x96 logo lands at
        // (490, 312). A picture larger than the output gets negative offsets and is cropped on
        // both sides.
        const SDL_Rect target{(w - picture.width()) / 2, (h - picture.height()) / 2, picture.width(), picture.height()};
        // Blending lets the logo's transparent pixels show the black fill.
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &target);
    }
    SDL_RenderPresent(renderer.get());
}
