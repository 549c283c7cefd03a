// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/launcher_entry.h"

#include <algorithm>
#include <cmath>

#include <QDBusMessage>
#include <QVariantMap>

namespace {

// Docks redraw on every signal: a step of a thousandth is finer than any entry shows, and a
// short clip would otherwise send one per picture.
constexpr double kStep = 0.001;
constexpr qint64 kMinIntervalMs = 250;

}  // namespace

CLauncherEntry::CLauncherEntry(const QDBusConnection& bus) : m_bus(bus) {}

void CLauncherEntry::SetState(State state)
{
    m_state = state;
    if (state == State::kNone) m_progress = 0.0;
    Send();
}

void CLauncherEntry::SetValue(int value, int maximum)
{
    if (maximum <= 0 || value < 0) return;
    m_progress = std::min(1.0, double(value) / maximum);
    Send();
}

void CLauncherEntry::Send()
{
    if (!m_bus.isConnected()) return;
    if (m_sentOnce && m_state == m_sentState &&
        (m_state == State::kNone || std::abs(m_progress - m_sentProgress) < kStep ||
         m_sinceSent.elapsed() < kMinIntervalMs))
        return;
    // A paused entry keeps its bar where it stopped: the signal knows no paused colour.
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), m_progress);
    properties.insert(QStringLiteral("progress-visible"), m_state != State::kNone);
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/pelmora"),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    signal << QStringLiteral("application://pelmora.desktop") << properties;
    m_bus.send(signal);
    m_sentOnce = true;
    m_sinceSent.start();
    m_sentState = m_state;
    m_sentProgress = m_progress;
}
