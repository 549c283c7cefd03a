// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>

#include "platform/isolated_home.h"
#include "platform/single_instance.h"

namespace {

// Checks that the first CSingleInstance becomes Primary and owns a socket that only its user can
// reach, in the isolated runtime directory. A later start forwards its argument list to the
// primary's callback and reports Forwarded. A socket file with nobody listening is taken over, and
// malformed messages are dropped while the primary keeps serving. Each test builds its own
// IsolatedHome and QCoreApplication and runs the other side on a std::async thread. Meanwhile the
// main thread pumps the Qt event loop through PumpUntil, so the primary living there can answer.
int g_argc = 1;
char g_name[] = "single_instance_test";
char* g_argv[] = {g_name, nullptr};

// Runs the event loop until `done` is ready (or ten seconds pass).
template <typename T>
T PumpUntil(std::future<T>& done)
{
    // Polls in 5 ms steps for at most 2000 rounds, about ten seconds plus the time spent handling
    // events. processEvents between waits is what lets the primary on this thread accept and
    // answer the connection.
    for (int i = 0; i < 2000 && done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready; ++i)
        QCoreApplication::processEvents();
    // If the limit ran out, get() still blocks until the task ends, and it rethrows any exception
    // the async task threw.
    return done.get();
}

TEST(SingleInstance, LaterStartHandsItsArgumentsToTheFirst)
{
    pelmora_test::IsolatedHome home;
    // QCoreApplication keeps references to argc and argv, so they must outlive it; that is why
    // they are globals.
    QCoreApplication app(g_argc, g_argv);
    QStringList received;
    int calls = 0;
    CSingleInstance first("Pelmora");
    // The comma operator makes the copy and the counter update one expression.
    ASSERT_EQ(first.Initialize({"pelmora"}, [&](const QStringList& args) { received = args, ++calls; }),
              CSingleInstance::Role::Primary);
    // The socket name is the string given to the constructor plus ".sock", inside the isolated
    // home's runtime directory.
    EXPECT_EQ(first.SocketPath().toStdString(), home.Runtime() + "/Pelmora.sock");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(first.SocketPath()).constData(), &st), 0);
    // 0077 masks the group and other permission bits; any of them set would let other users
    // connect.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "socket must be private to the user";

    // The arguments carry non-ASCII letters, a space and a percent sign, so the comparison below
    // checks they are forwarded unchanged.
    const QStringList args{"/usr/bin/pelmora", "/sub:/tmp/ä b.srt", QString::fromUtf8("/tmp/фильм 100%.mkv")};
    // The later instance runs on its own thread, because the answer it waits for can only be
    // produced by this thread's event loop.
    std::future<CSingleInstance::Role> second = std::async(std::launch::async, [&] {
        CSingleInstance later("Pelmora");
        return later.Initialize(args, [](const QStringList&) {});
    });
    EXPECT_EQ(PumpUntil(second), CSingleInstance::Role::Forwarded);
    // Exactly one callback: the forwarded start is delivered once.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(received, args);
}

// Guards against a socket left by a killed first instance blocking every later start.
TEST(SingleInstance, StaleSocketIsTakenOver)
{
    pelmora_test::IsolatedHome home;
    QCoreApplication app(g_argc, g_argv);
    const std::string path = home.Runtime() + "/Pelmora.sock";
    {
        // Builds by hand what a crashed primary leaves behind: a bound, listening socket file
        // whose descriptor is then closed.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // Copying at most size minus one bytes keeps the last byte of the value-initialised
        // sun_path zero, so the path stays terminated.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_EQ(listen(fd, 1), 0);
        close(fd);  // the file stays, nobody listens: what a crash leaves behind
    }
    ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
    // The file exists but nothing accepts on it; Initialize is expected to become Primary anyway.
    CSingleInstance next("Pelmora");
    EXPECT_EQ(next.Initialize({"pelmora"}, [](const QStringList&) {}), CSingleInstance::Role::Primary);
}

TEST(SingleInstance, OversizedOrGarbledMessagesAreDropped)
{
    pelmora_test::IsolatedHome home;
    QCoreApplication app(g_argc, g_argv);
    int calls = 0;
    CSingleInstance first("Pelmora");
    ASSERT_EQ(first.Initialize({}, [&](const QStringList&) { ++calls; }), CSingleInstance::Role::Primary);
    // The explicit sizes, 7 and 8, keep the zero bytes that constructing from the literal alone
    // would stop at.
    for (const QByteArray& junk : {QByteArray("\xff\xff\xff\xff"
                                              "abc",
                                              7),
                                   QByteArray("\0\0\0\4"
                                              "junk",
                                              8)}) {
        // Each raw client runs on a worker thread so the primary on this thread can serve it
        // during PumpUntil.
        std::future<bool> sent = std::async(std::launch::async, [&] {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::strncpy(addr.sun_path, (home.Runtime() + "/Pelmora.sock").c_str(), sizeof addr.sun_path - 1);
            if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
            // ok only means every byte was written; whether the primary accepted them is judged
            // through calls.
            const bool ok = write(fd, junk.constData(), junk.size()) == junk.size();
            char c;
            (void)read(fd, &c, 1);  // ack or close
            close(fd);
            return ok;
        });
        EXPECT_TRUE(PumpUntil(sent));
    }
    // Neither junk message reached the callback.
    EXPECT_EQ(calls, 0);
    // Still serving afterwards.
    std::future<CSingleInstance::Role> second = std::async(
        std::launch::async, [&] { return CSingleInstance("Pelmora").Initialize({"x"}, [](const QStringList&) {}); });
    // A proper start after the junk is still forwarded, raising calls to one.
    EXPECT_EQ(PumpUntil(second), CSingleInstance::Role::Forwarded);
    EXPECT_EQ(calls, 1);
}

}  // namespace
