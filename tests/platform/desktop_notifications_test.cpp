// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include "platform/desktop_notifications.h"
#include "platform/fake_desktop_bus.h"

namespace {

using pelmora_test::FakeDesktopBus;

int g_argc = 1;
char g_name[] = "desktop_notifications_test";
char* g_argv[] = {g_name, nullptr};

// Object path under which the notification calls are recorded and the signals are emitted.
const QString kPath = "/org/freedesktop/Notifications";

class DesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test is skipped, with the fake bus's stated reason, where a private bus cannot be
        // started.
        if (const QString why = FakeDesktopBus::Unavailable(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
        m_bus = std::make_unique<FakeDesktopBus>();
        ASSERT_TRUE(m_bus->Ok());
    }

    std::vector<QVariantList> NotifyCalls() const
    {
        // Returns the argument list of each Notify call that the fake daemon recorded.
        return FakeDesktopBus::MethodCalls(m_bus->Session(), FakeDesktopBus::kNotifications, kPath, "Notify");
    }

    bool WaitForCalls(size_t count) const
    {
        // Polls every 20 ms, processing events while waiting, for up to five seconds.
        for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QTest::qWait(20))
            if (NotifyCalls().size() >= count) return true;
        return false;
    }

    void Activate(uint id) const
    {
        // Asks the mocked daemon to emit ActionInvoked with signature "us": the notification id
        // and the "default" action key, each wrapped in a QDBusVariant.
        FakeDesktopBus::MockCall(m_bus->Session(), FakeDesktopBus::kNotifications, kPath, "EmitSignal",
                                 {FakeDesktopBus::kNotifications, "ActionInvoked", "us",
                                  QVariantList{QVariant::fromValue(QDBusVariant(id)),
                                               QVariant::fromValue(QDBusVariant(QString("default")))}});
    }

    // Declared before m_bus, so the application is created first and destroyed last, after the
    // bus.
    QCoreApplication m_app{g_argc, g_argv};
    std::unique_ptr<FakeDesktopBus> m_bus;
};

// A display name is plain text; servers that read markup must show it as it is.
TEST_F(DesktopNotificationsTest, BodyIsEscapedAndTheCallCarriesTheEntryAndTheDefaultAction)
{
    ASSERT_TRUE(m_bus->StartNotificationDaemon());
    CDesktopNotifications notifications(m_bus->Session());
    notifications.Show("Pelmora", "Tom & Jerry <1940> <a href=\"x\">.mkv", "/nonexistent/picture.png");
    ASSERT_TRUE(WaitForCalls(1));
    const QVariantList args = NotifyCalls().front();
    // Notify takes eight arguments: application name, replaced id, icon, summary, body, actions,
    // hints and timeout.
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), "Pelmora");
    EXPECT_EQ(args[2].toString(), "pelmora") << "a missing picture falls back to the entry's icon";
    EXPECT_EQ(args[3].toString(), "Pelmora");
    EXPECT_EQ(args[4].toString(), "Tom &amp; Jerry &lt;1940&gt; &lt;a href=\"x\"&gt;.mkv");
    // The actions list pairs a key with its label, and the key "default" is what ActionInvoked
    // reports back.
    EXPECT_EQ(args[5].toStringList(), (QStringList{"default", "Pelmora"}));
    const QVariantMap hints = qdbus_cast<QVariantMap>(args[6]);
    EXPECT_EQ(hints.value("desktop-entry").toString(), "pelmora");
}

// Only the default action of this player's own notification counts.
TEST_F(DesktopNotificationsTest, OnlyOwnNotificationsActivate)
{
    ASSERT_TRUE(m_bus->StartNotificationDaemon());
    CDesktopNotifications notifications(m_bus->Session());
    QSignalSpy activated(&notifications, &CDesktopNotifications::Activated);
    notifications.Show("Pelmora", "clip.mkv", {});
    ASSERT_TRUE(WaitForCalls(1));
    // The pause lets the daemon's reply with the new id arrive. The signal for id 7 must then be
    // ignored and the one for id 1 accepted.
    QTest::qWait(200);  // the reply with the id
    Activate(7);
    QTest::qWait(300);
    EXPECT_EQ(activated.count(), 0);
    Activate(1);
    EXPECT_TRUE(activated.wait(3000));
}

TEST_F(DesktopNotificationsTest, NoServerNoNotificationNoError)
{
    // No daemon is started here, and a connection named "not-connected" is never opened. Show must
    // return without crashing in both cases.
    CDesktopNotifications notifications(m_bus->Session());
    notifications.Show("Pelmora", "clip.mkv", {});
    QTest::qWait(300);
    CDesktopNotifications offline(QDBusConnection(QStringLiteral("not-connected")));
    offline.Show("Pelmora", "clip.mkv", {});
}

}  // namespace
