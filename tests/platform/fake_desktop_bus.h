// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/prctl.h>

#include <csignal>
#include <memory>
#include <vector>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace pelmora_test {

// Two private dbus-daemons standing in for the system and the session bus, with python3-dbusmock
// peers on them (logind on the system one, a screen saver on the session one). Power requests only
// ever reach these mocks: the environment's bus addresses point at the private daemons too, so even
// code that opens the default buses stays inside. Needs a QCoreApplication; everything started is
// stopped by the destructor.
class FakeDesktopBus {
public:
    static constexpr const char* kLogin1 = "org.freedesktop.login1";
    static constexpr const char* kLogin1Path = "/org/freedesktop/login1";
    static constexpr const char* kScreenSaver = "org.freedesktop.ScreenSaver";
    static constexpr const char* kNotifications = "org.freedesktop.Notifications";

    // Why the fake buses cannot run here (for GTEST_SKIP), or an empty string.
    static QString Unavailable()
    {
        if (DaemonPath().isEmpty()) return "dbus-daemon not installed";
        if (Python().isEmpty()) return "python3-dbusmock not installed";
        return {};
    }

    FakeDesktopBus()
    {
        m_system = StartDaemon("system");
        m_session = StartDaemon("session");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_systemAddress.toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_sessionAddress.toUtf8());
    }

    ~FakeDesktopBus()
    {
        QDBusConnection::disconnectFromBus(m_systemName);
        QDBusConnection::disconnectFromBus(m_sessionName);
        // Peers before their daemons, newest first.
        for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(2000)) {
                (*it)->kill();
                (*it)->waitForFinished(2000);
            }
        }
    }

    bool Ok() const { return m_system.isConnected() && m_session.isConnected(); }
    const QDBusConnection& System() const { return m_system; }
    const QDBusConnection& Session() const { return m_session; }

    // logind's mock with one active session `sessionId` of the calling user.
    bool StartLogind(const QString& sessionId)
    {
        if (!StartMock(m_systemAddress, {"--system", "--template", "logind"}, m_system, kLogin1)) return false;
        return MockCall(m_system, kLogin1, kLogin1Path, "AddSession",
                        {sessionId, QString("seat0"), uint(1000), QString("user"), true})
                   .type() == QDBusMessage::ReplyMessage;
    }

    // A screen saver at `path` that answers Inhibit with cookie 42 and SetActive with true.
    bool StartScreenSaver(const QString& path = "/org/freedesktop/ScreenSaver")
    {
        if (!StartMock(m_sessionAddress, {"--session", kScreenSaver, path, kScreenSaver}, m_session, kScreenSaver))
            return false;
        const QVariantList methods[] = {
            {kScreenSaver, "Inhibit", "ss", "u", "ret = 42"},
            {kScreenSaver, "UnInhibit", "u", "", ""},
            {kScreenSaver, "SetActive", "b", "b", "ret = True"},
            {kScreenSaver, "Lock", "", "", ""},
        };
        for (const QVariantList& method : methods)
            if (MockCall(m_session, kScreenSaver, path, "AddMethod", method).type() != QDBusMessage::ReplyMessage)
                return false;
        return true;
    }

    // The notification server's mock (ids from 1 on; GetMethodCalls tells what it was sent).
    bool StartNotificationDaemon()
    {
        return StartMock(m_sessionAddress, {"--session", "--template", "notification_daemon"}, m_session,
                         kNotifications);
    }

    // A call on the mock's own control interface (AddMethod, EmitSignal, ClearCalls...).
    static QDBusMessage MockCall(const QDBusConnection& bus, const QString& service, const QString& path,
                                 const QString& method, const QVariantList& args = {})
    {
        return Call(bus, service, path, "org.freedesktop.DBus.Mock", method, args);
    }

    static QDBusMessage Call(const QDBusConnection& bus, const QString& service, const QString& path,
                             const QString& interface, const QString& method, const QVariantList& args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        return bus.call(message, QDBus::Block, 10000);
    }

    // The arguments of every call of `method` the mock at `path` received, oldest first.
    static std::vector<QVariantList> MethodCalls(const QDBusConnection& bus, const QString& service,
                                                 const QString& path, const QString& method)
    {
        std::vector<QVariantList> calls;
        const QDBusMessage reply = MockCall(bus, service, path, "GetMethodCalls", {method});
        if (reply.type() != QDBusMessage::ReplyMessage) return calls;
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            qulonglong stamp = 0;
            QVariantList args;
            list.beginStructure();
            list >> stamp >> args;
            list.endStructure();
            calls.push_back(args);
        }
        list.endArray();
        return calls;
    }

private:
    static QString DaemonPath() { return QStandardPaths::findExecutable("dbus-daemon"); }

    // The system's python first: a version manager's python3 on PATH usually lacks the Debian modules.
    static QString Python()
    {
        static const QString found = FindPython();
        return found;
    }

    static QString FindPython()
    {
        for (const QString& candidate : {QString("/usr/bin/python3"), QStandardPaths::findExecutable("python3")}) {
            if (candidate.isEmpty()) continue;
            QProcess probe;
            probe.start(candidate, {"-c", "import dbusmock"});
            if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
                return candidate;
        }
        return {};
    }

    QProcess* Spawn(const QString& program, const QStringList& args, const QProcessEnvironment& env, bool quiet = false)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess* process = m_processes.back().get();
        process->setProcessEnvironment(env);
        // The daemons complain about their file limit on every start; the mocks' errors are worth seeing.
        if (quiet)
            process->setStandardErrorFile(QProcess::nullDevice());
        else
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A test killed by its time-out takes its buses and mocks with it.
        process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process->start(program, args);
        return process->waitForStarted(5000) ? process : nullptr;
    }

    QDBusConnection StartDaemon(const QString& role)
    {
        // No service directories: nothing on these buses is ever started by activation.
        const QString config = m_dir.filePath(role + ".conf");
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\""
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                               "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                               "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n")
                           .arg(m_dir.path())
                           .toUtf8());
            file.close();
        }
        const QString name = QString("pelmora-test-%1-%2").arg(role).arg(quintptr(this));
        (role == "system" ? m_systemName : m_sessionName) = name;
        QProcess* daemon = Spawn(DaemonPath(), {"--config-file=" + config, "--nofork", "--print-address=1"},
                                 QProcessEnvironment::systemEnvironment(), true);
        if (!daemon || !daemon->waitForReadyRead(5000)) return QDBusConnection(name);
        const QString address = QString::fromUtf8(daemon->readLine()).trimmed();
        (role == "system" ? m_systemAddress : m_sessionAddress) = address;
        return QDBusConnection::connectToBus(address, name);
    }

    bool StartMock(const QString& address, const QStringList& args, const QDBusConnection& bus, const QString& name)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(args.first() == "--system" ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS", address);
        if (!Spawn(Python(), QStringList{"-m", "dbusmock"} + args, env)) return false;
        for (QDeadlineTimer deadline(15000); !deadline.hasExpired(); QThread::msleep(20))
            if (bus.interface()->isServiceRegistered(name)) return true;
        return false;
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QString m_systemName, m_sessionName;
    QString m_systemAddress, m_sessionAddress;
    QDBusConnection m_system{QString()};
    QDBusConnection m_session{QString()};
};

}  // namespace pelmora_test
