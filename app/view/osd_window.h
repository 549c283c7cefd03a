// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

// Short messages over the top of the video: a frameless tool window that never takes the focus,
// hidden again two seconds after the last text.
class COSDWindow : public QWidget {
    Q_OBJECT
public:
    explicit COSDWindow(QWidget* owner);

    void Show(const QString& text);
    void Enable(bool enabled) { m_enabled = enabled; }
    void Hide();
    // Places the window over the top of the owner (also when the owner moves or is resized).
    void Place();

    void SetFont(const QString& face, int sizeIndex, bool bold);
    QString Text() const { return m_text; }
    // The strip's height as a part of the owner's: index 0 → 1/18, 1 → 1/10, 2 → 1/6, 3 → 1/4, else 1/8.
    static int HeightDivisor(int sizeIndex);

    static constexpr int kDisplayMs = 2000;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_owner;
    bool m_enabled = true;
    int m_sizeIndex = 0;
    bool m_bold = false;
    QString m_face = QStringLiteral("Segoe UI");
    QString m_text;
    QTimer m_hideTimer;
};
