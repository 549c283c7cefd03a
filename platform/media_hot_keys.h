// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// The four media keys grabbed on the X server, so that they reach the player even where no
// desktop routes them to its remote control. Ids: 100 next, 200 previous, 300 play/pause, 400 stop.
// Without an X11 display (or where another program holds a key) the missing keys stay unregistered.
class CMediaHotKeys : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    static constexpr int kNext = 100;
    static constexpr int kPrevious = 200;
    static constexpr int kPlayPause = 300;
    static constexpr int kStop = 400;

    explicit CMediaHotKeys(QObject* parent = nullptr);
    ~CMediaHotKeys() override;
    Q_DISABLE_COPY_MOVE(CMediaHotKeys)

    // Returns how many of the four keys are now grabbed.
    int Register();
    void Unregister();
    bool Registered() const { return m_grabbed != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void HotKey(int id);

private:
    struct Key {
        int id;
        unsigned long keysym;
        unsigned keycode;
    };
    Key m_keys[4];
    unsigned m_grabbed = 0;  // bit i: m_keys[i] is grabbed
    bool m_filtering = false;
};
