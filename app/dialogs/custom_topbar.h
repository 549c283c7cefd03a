// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

// The coloured header strip of the network and capture dialogs: an icon at the left and a
// centred title, in the colours the theme was last applied with.
class CCustomTopbar : public QWidget {
public:
    explicit CCustomTopbar(QWidget* parent = nullptr);

    void SetText(const QString& text);
    void SetIcon(int resourceId);
    void SetColors(const QColor& background, const QColor& text);

    QString Text() const { return m_text; }
    int Icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_icon = 0;
    QString m_text;
    QFont m_font;
    QPixmap m_pixmap;
    QColor m_background;
    QColor m_textColor;
};
