// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPushButton>

// A colour picker: a swatch of the colour (a COLORREF, 0x00BBGGRR); a click opens the colour dialog.
class CColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr);

    int Color() const { return m_color; }
    void SetColor(int colorRef);

signals:
    void ColorChanged(int colorRef);

private:
    void Choose();

    int m_color = 0;
};
