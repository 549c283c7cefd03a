// SPDX-License-Identifier: GPL-3.0-or-later
#include <unistd.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include "platform/fake_desktop_bus.h"
#include "platform/power_session.h"

namespace {

using pelmora_test::FakeDesktopBus;

// QCoreApplication keeps references to argc and argv for its whole life, so they are kept in
// static storage.
int g_argc = 1;
char g_name[] = "power_session_test";
char* g_argv[] = {g_name, nullptr};

const QString kLogin1 = FakeDesktopBus::kLogin1;
const QString kLogin1Path = FakeDesktopBus::kLogin1Path;
// This manager interface is used for ListInhibitors, for the GetSessionByPID method added to the
// mock, and as the source of the PrepareForSleep signal.
const QString kManager = "org.freedesktop.login1.Manager";
const QString kScreenSaver = FakeDesktopBus::kScreenSaver;
const QString kScreenSaverPath = "/org/freedesktop/ScreenSaver";

// One row of logind's ListInhibitors reply. The uid and pid that follow in each row are read and
// then discarded.
struct Inhibitor {
    QString what, who, why, mode;
};

// Every test gets its own pair of private daemons, started in SetUp and stopped when m_bus is
// destroyed.
class PowerSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips when dbus-daemon or python3-dbusmock is missing, before any environment variable
        // is changed.
        if (const QString why = FakeDesktopBus::Unavailable(); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
        // No test may ever reach a real display or session.
        qunsetenv("DISPLAY");
        // "c7" matches the session id the tests give StartLogind, so CPowerSession's session calls
        // reach the mock's session.
        qputenv("XDG_SESSION_ID", "c7");
        m_bus = std::make_unique<FakeDesktopBus>();
        // Both private daemons must have answered with an address and accepted a connection.
        ASSERT_TRUE(m_bus->Ok());
    }

    std::vector<QVariantList> LogindCalls(const QString& method) const
    {
        // Reads back the arguments the mock recorded for `method`, oldest first.
        return FakeDesktopBus::MethodCalls(m_bus->System(), kLogin1, kLogin1Path, method);
    }
    std::vector<QVariantList> ScreenSaverCalls(const QString& method, const QString& path = kScreenSaverPath) const
    {
        return FakeDesktopBus::MethodCalls(m_bus->Session(), kScreenSaver, path, method);
    }

    std::vector<Inhibitor> Inhibitors() const
    {
        std::vector<Inhibitor> found;
        // Each row is read as four strings followed by two unsigned ints, which is the order of
        // the Inhibitor fields.
        const QDBusMessage reply =
            FakeDesktopBus::Call(m_bus->System(), kLogin1, kLogin1Path, kManager, "ListInhibitors");
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Inhibitor inhibitor;
            uint uid = 0, pid = 0;
            list.beginStructure();
            list >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >> uid >> pid;
            list.endStructure();
            found.push_back(inhibitor);
        }
        list.endArray();
        return found;
    }

    // The mock drops an inhibitor once it sees the descriptor closed, a moment after the close.
    bool InhibitorHeld(const QString& what, const QString& mode, bool expected) const
    {
        // Polls every 20 ms for up to 5 s. qWait runs the event loop meanwhile, so CPowerSession
        // can handle its own D-Bus traffic.
        for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QTest::qWait(20)) {
            bool held = false;
            // Only inhibitors whose who is "Pelmora" count, so lingering or foreign entries are
            // ignored.
            for (const Inhibitor& i : Inhibitors()) held |= i.what == what && i.mode == mode && i.who == "Pelmora";
            // Returns as soon as the state matches, so the same helper waits both for a lock to
            // appear and for one to vanish.
            if (held == expected) return true;
        }
        return false;
    }

    // Declared before m_bus, so the application exists before the buses are created and outlives
    // their teardown.
    QCoreApplication m_app{g_argc, g_argv};
    std::unique_ptr<FakeDesktopBus> m_bus;
};

// The parameter is the object path the screen saver mock is placed at, so CPowerSession must find
// it at either path.
class ScreenSaverPathTest : public PowerSessionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ScreenSaverPathTest, InhibitTakesOneCookieAndGivesItBack)
{
    const QString path = GetParam();
    ASSERT_TRUE(m_bus->StartScreenSaver(path));
    CPowerSession power(m_bus->System(), m_bus->Session());

    // The second InhibitIdle succeeds without sending another Inhibit, because the cookie already
    // held is reused.
    EXPECT_TRUE(power.InhibitIdle("Playing media"));
    EXPECT_TRUE(power.InhibitIdle("Playing media"));
    EXPECT_TRUE(power.IdleInhibited());
    const auto inhibits = ScreenSaverCalls("Inhibit", path);
    ASSERT_EQ(inhibits.size(), 1u) << "a second inhibit must keep the first cookie";
    // Inhibit receives the application name followed by the caller's reason.
    EXPECT_EQ(inhibits[0], (QVariantList{"Pelmora", "Playing media"}));

    EXPECT_TRUE(power.UninhibitIdle());
    EXPECT_FALSE(power.IdleInhibited());
    // Nothing is held after the first release, so a second release reports false.
    EXPECT_FALSE(power.UninhibitIdle());
    const auto uninhibits = ScreenSaverCalls("UnInhibit", path);
    ASSERT_EQ(uninhibits.size(), 1u);
    // UnInhibit must return the mock's fixed cookie 42 exactly as it was received.
    EXPECT_EQ(uninhibits[0].value(0).toUInt(), 42u);
}

INSTANTIATE_TEST_SUITE_P(Paths, ScreenSaverPathTest, ::testing::Values("/org/freedesktop/ScreenSaver", "/ScreenSaver"));

// No screen saver is started, so the idle lock must come from logind as an inhibitor in "block"
// mode.
TEST_F(PowerSessionTest, WithoutScreenSaverInhibitHoldsLogindIdleLock)
{
    ASSERT_TRUE(m_bus->StartLogind("c7"));
    CPowerSession power(m_bus->System(), m_bus->Session());

    ASSERT_TRUE(power.InhibitIdle("Playing media"));
    EXPECT_TRUE(InhibitorHeld("idle", "block", true));
    EXPECT_TRUE(power.UninhibitIdle());
    EXPECT_TRUE(InhibitorHeld("idle", "block", false)) << "closing the descriptor must end the lock";
}

TEST_F(PowerSessionTest, PowerActionsReachLogindWithoutPrompt)
{
    ASSERT_TRUE(m_bus->StartLogind("c7"));
    CPowerSession power(m_bus->System(), m_bus->Session());
    // For each case: the logind method expected, the action that should send it, and its single
    // argument. The argument is false (non-interactive) for the power actions and the session id
    // "c7" for the session actions.
    const struct {
        const char* method;
        std::function<bool()> action;
        QVariant argument;
    } cases[] = {
        {"Suspend", [&] { return power.Suspend(); }, false},
        {"Hibernate", [&] { return power.Hibernate(); }, false},
        {"PowerOff", [&] { return power.PowerOff(); }, false},
        {"TerminateSession", [&] { return power.LogOff(); }, "c7"},
        {"LockSession", [&] { return power.Lock(); }, "c7"},
    };
    // Every case uses a different method, so each recorded call list holds exactly one entry, with
    // no count left over from an earlier case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_TRUE(c.action());
        const auto calls = LogindCalls(c.method);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], QVariantList{c.argument});
    }
}

TEST_F(PowerSessionTest, OwnSessionFoundByProcessWhenUnnamed)
{
    // With no session id in the environment, CPowerSession must ask logind for the session of its
    // own process.
    qunsetenv("XDG_SESSION_ID");
    ASSERT_TRUE(m_bus->StartLogind("c9"));
    // The logind template lacks GetSessionByPID, so it is added here to return the object path of
    // session c9.
    ASSERT_EQ(
        FakeDesktopBus::MockCall(m_bus->System(), kLogin1, kLogin1Path, "AddMethod",
                                 {kManager, "GetSessionByPID", "u", "o", "ret = '/org/freedesktop/login1/session/c9'"})
            .type(),
        QDBusMessage::ReplyMessage);
    CPowerSession power(m_bus->System(), m_bus->Session());

    EXPECT_TRUE(power.LogOff());
    const auto lookups = LogindCalls("GetSessionByPID");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].value(0).toUInt(), uint(getpid()));
    // The id "c9" must be taken from the returned object path, not from the environment.
    EXPECT_EQ(LogindCalls("TerminateSession"), std::vector<QVariantList>{{"c9"}});
}

// The application's own object must reach whatever buses the environment names (so window tests
// can run it against these mocks too).
TEST_F(PowerSessionTest, DefaultBusesFollowTheEnvironment)
{
    ASSERT_TRUE(m_bus->StartLogind("c7"));
    ASSERT_TRUE(m_bus->StartScreenSaver());
    // The default constructor uses the default buses, which FakeDesktopBus pointed at its private
    // daemons through DBUS_*_BUS_ADDRESS.
    CPowerSession power;

    EXPECT_TRUE(power.InhibitIdle("Playing media"));
    EXPECT_TRUE(power.Suspend());
    EXPECT_EQ(ScreenSaverCalls("Inhibit").size(), 1u);
    EXPECT_EQ(LogindCalls("Suspend").size(), 1u);
}

// SetUp unset DISPLAY, so the monitor can only be blanked by SetActive(true) on the screen saver.
TEST_F(PowerSessionTest, MonitorOffWithoutX11BlanksThroughScreenSaver)
{
    ASSERT_TRUE(m_bus->StartScreenSaver());
    CPowerSession power(m_bus->System(), m_bus->Session());

    EXPECT_TRUE(power.MonitorOff());
    EXPECT_EQ(ScreenSaverCalls("SetActive"), std::vector<QVariantList>{{true}});
}

// Lock falls back to the screen saver when logind does not know the session.
TEST_F(PowerSessionTest, LockWithoutLoginSessionUsesScreenSaver)
{
    // Logind is not started, so Lock goes to the screen saver's Lock and LogOff has nowhere to go.
    ASSERT_TRUE(m_bus->StartScreenSaver());
    CPowerSession power(m_bus->System(), m_bus->Session());

    EXPECT_TRUE(power.Lock());
    EXPECT_EQ(ScreenSaverCalls("Lock").size(), 1u);
    EXPECT_FALSE(power.LogOff());
}

// Guards against a crash or a false success when the desktop offers none of the services.
TEST_F(PowerSessionTest, AbsentServicesRefuseEveryRequest)
{
    // Nothing listens on this path, so the connection never connects. It is named so it can be
    // dropped at the end of the test.
    const QDBusConnection nowhere = QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "pelmora-nowhere");
    const struct {
        const char* name;
        QDBusConnection system, session;
    } setups[] = {
        {"empty buses", m_bus->System(), m_bus->Session()},
        {"no buses", nowhere, nowhere},
    };
    for (const auto& setup : setups) {
        SCOPED_TRACE(setup.name);
        CPowerSession power(setup.system, setup.session);
        // Even failing requests must not emit a lock report.
        QSignalSpy locked(&power, &CPowerSession::SessionLocked);
        EXPECT_FALSE(power.InhibitIdle("Playing media"));
        EXPECT_FALSE(power.IdleInhibited());
        EXPECT_FALSE(power.UninhibitIdle());
        EXPECT_FALSE(power.MonitorOff());
        EXPECT_FALSE(power.Suspend());
        EXPECT_FALSE(power.Hibernate());
        EXPECT_FALSE(power.PowerOff());
        EXPECT_FALSE(power.LogOff());
        EXPECT_FALSE(power.Lock());
        EXPECT_EQ(locked.count(), 0);
    }
    // Drops the named connection so it does not linger into later tests.
    QDBusConnection::disconnectFromBus("pelmora-nowhere");
}

TEST_F(PowerSessionTest, SleepIsHeldUntilPlaybackPausedAndReportedOnWake)
{
    ASSERT_TRUE(m_bus->StartLogind("c7"));
    CPowerSession power(m_bus->System(), m_bus->Session());
    QSignalSpy suspending(&power, &CPowerSession::Suspending);
    QSignalSpy resumed(&power, &CPowerSession::Resumed);
    // The sleep delay lock must already be taken when the object is constructed.
    ASSERT_TRUE(InhibitorHeld("sleep", "delay", true));

    const auto prepareForSleep = [&](bool start) {
        // The mock emits PrepareForSleep with a single boolean: true before sleep, false after
        // wake.
        FakeDesktopBus::MockCall(m_bus->System(), kLogin1, kLogin1Path, "EmitSignal",
                                 {kManager, "PrepareForSleep", "b", QVariantList{start}});
    };
    prepareForSleep(true);
    // wait runs the event loop, which lets the signal reach CPowerSession and lets Suspending come
    // out.
    ASSERT_TRUE(suspending.wait(5000));
    EXPECT_TRUE(InhibitorHeld("sleep", "delay", false)) << "the delay lock must be given back once paused";
    EXPECT_EQ(resumed.count(), 0);

    prepareForSleep(false);
    ASSERT_TRUE(resumed.wait(5000));
    EXPECT_EQ(suspending.count(), 1);
    // After wake the delay lock must be taken again, ready for the next sleep.
    EXPECT_TRUE(InhibitorHeld("sleep", "delay", true)) << "the next sleep must be held again";
}

// Guards against one lock reported by several sources (lock request, LockedHint, screen saver)
// reaching the window twice: a second report would clear its paused-on-lock flag.
TEST_F(PowerSessionTest, LockReportedOnceAcrossSources)
{
    ASSERT_TRUE(m_bus->StartLogind("c7"));
    ASSERT_TRUE(m_bus->StartScreenSaver());
    CPowerSession power(m_bus->System(), m_bus->Session());
    QSignalSpy locked(&power, &CPowerSession::SessionLocked);
    QSignalSpy unlocked(&power, &CPowerSession::SessionUnlocked);
    const QString sessionPath = "/org/freedesktop/login1/session/c7";
    // Calls a method on the mock's session object for c7, the session CPowerSession watches.
    const auto session = [&](const QString& method, const QVariantList& args = {}) {
        FakeDesktopBus::Call(m_bus->System(), kLogin1, sessionPath, "org.freedesktop.login1.Session", method, args);
    };
    const auto screenSaverActive = [&](bool active) {
        FakeDesktopBus::MockCall(m_bus->Session(), kScreenSaver, kScreenSaverPath, "EmitSignal",
                                 {kScreenSaver, "ActiveChanged", "b", QVariantList{active}});
    };

    // First round: one lock is reported by all three sources in turn.
    session("Lock");
    ASSERT_TRUE(locked.wait(5000));
    session("SetLockedHint", {true});
    screenSaverActive(true);
    // Gives any late duplicate report time to arrive before the counts are checked.
    QTest::qWait(200);
    session("Unlock");
    ASSERT_TRUE(unlocked.wait(5000));
    session("SetLockedHint", {false});
    screenSaverActive(false);
    QTest::qWait(200);
    // Three sources reported one lock, yet only one SessionLocked and one SessionUnlocked are
    // emitted.
    EXPECT_EQ(locked.count(), 1);
    EXPECT_EQ(unlocked.count(), 1);

    // Each source alone is enough.
    session("SetLockedHint", {true});
    // Counts add up as 1 from the first round, 1 from LockedHint alone and 1 from the screen saver
    // alone, which gives 3.
    ASSERT_TRUE(locked.wait(5000));
    session("SetLockedHint", {false});
    ASSERT_TRUE(unlocked.wait(5000));
    screenSaverActive(true);
    ASSERT_TRUE(locked.wait(5000));
    EXPECT_EQ(locked.count(), 3);
}

}  // namespace
