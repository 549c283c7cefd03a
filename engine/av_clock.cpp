// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/av_clock.h"

#include <chrono>
#include <cmath>

namespace MediaPlayer {

double Now()
{
    using namespace std::chrono;
    return static_cast<double>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) / 1000000.0;
}

AVClock::AVClock() : m_pts(NAN), m_pts_drift(NAN) {}

AVClock::~AVClock() = default;

// Re-binding clears pause, sets speed 1 and leaves the pts NaN. With a null pointer the clock
// checks its own serial.
void AVClock::Bind(const std::atomic<int>* queue_serial)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue_serial = queue_serial ? queue_serial : &m_own_serial;
        m_speed = 1.0;
    }
    m_paused = false;
    Set(NAN, m_queue_serial->load());
}

// NaN when the serial is stale; otherwise pts + (now − last_updated) × speed. A pts of 10 set at
// 100 s, at speed 2 and now 101 s, gives 12.
double AVClock::Value() const
{
    std::lock_guard lock(m_mutex);
    if (m_serial != m_queue_serial->load()) return NAN;
    if (m_paused) return m_pts;
    double now = Now();
    return m_pts_drift + now - (now - m_last_updated) * (1.0 - m_speed);
}

void AVClock::SetAt(double pts, int serial, double time)
{
    std::lock_guard lock(m_mutex);
    m_pts = pts;
    m_last_updated = time;
    m_pts_drift = pts - time;
    m_serial = serial;
    // A clock on its own serial follows each serial it is set with, so it never reads as stale.
    if (m_queue_serial == &m_own_serial) m_own_serial = serial;
}

void AVClock::Set(double pts, int serial)
{
    SetAt(pts, serial, Now());
}

void AVClock::SetClockSpeed(double speed)
{
    // Rebases at the current value first, so the clock does not jump when its speed changes.
    Set(Value(), Serial());
    std::lock_guard lock(m_mutex);
    m_speed = speed;
}

void AVClock::SyncTo(const AVClock& other)
{
    double mine = Value();
    double theirs = other.Value();
    // Adopts the other clock's time only when this one is unset or more than 10 s off.
    if (!std::isnan(theirs) && (std::isnan(mine) || std::fabs(mine - theirs) > 10.0)) Set(theirs, other.Serial());
}

int AVClock::Serial() const
{
    std::lock_guard lock(m_mutex);
    return m_serial;
}

double AVClock::Pts() const
{
    std::lock_guard lock(m_mutex);
    return m_pts;
}

double AVClock::Speed() const
{
    std::lock_guard lock(m_mutex);
    return m_speed;
}

double AVClock::LastUpdated() const
{
    std::lock_guard lock(m_mutex);
    return m_last_updated;
}

}  // namespace MediaPlayer
