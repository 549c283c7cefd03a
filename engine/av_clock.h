// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <mutex>

namespace MediaPlayer {

// Monotonic time in seconds.
double Now();

class AVClock {
public:
    AVClock();
    virtual ~AVClock();
    AVClock(const AVClock&) = delete;
    AVClock& operator=(const AVClock&) = delete;

    // The serial this clock must match to be valid; its own serial when none is given.
    void Bind(const std::atomic<int>* queue_serial);

    double Value() const;
    void SetAt(double pts, int serial, double time);
    void Set(double pts, int serial);
    void SetClockSpeed(double speed);
    void SetPaused(bool paused) { m_paused = paused; }
    bool Paused() const { return m_paused; }
    void SyncTo(const AVClock& other);

    int Serial() const;
    double Pts() const;
    double Speed() const;
    double LastUpdated() const;

private:
    std::atomic<bool> m_paused{false};
    // guards every field below
    mutable std::mutex m_mutex;
    int m_serial = 0;
    std::atomic<int> m_own_serial{0};
    const std::atomic<int>* m_queue_serial = &m_own_serial;
    double m_pts;
    double m_pts_drift;
    double m_speed = 1.0;
    double m_last_updated = 0;
};

}  // namespace MediaPlayer
