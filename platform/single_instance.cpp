// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/single_instance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDataStream>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QVariant>

#include "platform/known_folders.h"

namespace {

// First value in every message body; OnReadyRead passes the arguments to the callback only when it
// matches.
constexpr quint32 kMagic = 0x504C4D31;  // "PLM1"
// How long a start waits for the socket to accept before concluding that nobody listens.
constexpr int kConnectMs = 1000;
// How long Forward waits for its write to complete, and then again for the acknowledgement byte.
constexpr int kAckMs = 15000;
constexpr char kAck = '\x01';

// Frame: a quint32 body length, then the body (magic and argument list) serialized in the Qt_6_0
// stream format that both sides set. A body of 120 bytes goes out as 124 bytes.
QByteArray Encode(const QStringList& arguments)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << arguments;
    QByteArray message;
    QDataStream header(&message, QIODevice::WriteOnly);
    header << static_cast<quint32>(body.size());
    return message + body;
}

// SO_PEERCRED gives the uid of the connecting process; a missing descriptor or a failed query
// counts as a different user.
bool PeerIsSameUser(QLocalSocket* socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const int fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == getuid();
}

}  // namespace

CSingleInstance::CSingleInstance(const QString& identifier, const QString& runtimeFolder, QObject* parent)
    : QObject(parent)
{
    const QString folder = runtimeFolder.isEmpty() ? KnownFolders::RuntimeFolder() : runtimeFolder;
    m_socketPath = folder + QLatin1Char('/') + identifier + QStringLiteral(".sock");
    m_lockPath = folder + QLatin1Char('/') + identifier + QStringLiteral(".lock");
}

CSingleInstance::~CSingleInstance()
{
    if (m_server) m_server->close();
}

// The lock is held across the probe and Listen, so a start waiting here finds the new socket once
// it gets the lock. It is released before Forward so that waiting up to kAckMs does not hold up
// other starts; on the other paths the QLockFile destructor releases it. A lock older than 30 s
// counts as stale, and tryLock waits up to 10 s.
CSingleInstance::Role CSingleInstance::Initialize(const QStringList& arguments, Callback callback, QString* error)
{
    QLockFile lock(m_lockPath);
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(10000)) {
        if (error) *error = QStringLiteral("cannot lock %1").arg(m_lockPath);
        return Role::Failed;
    }
    QLocalSocket probe;
    probe.connectToServer(m_socketPath);
    // Any server accepting within kConnectMs means a live first instance; the probe connection is
    // dropped and Forward opens its own.
    if (probe.waitForConnected(kConnectMs)) {
        probe.abort();
        lock.unlock();
        return Forward(arguments, error) ? Role::Forwarded : Role::Failed;
    }
    m_callback = std::move(callback);
    return Listen(error) ? Role::Primary : Role::Failed;
}

bool CSingleInstance::Forward(const QStringList& arguments, QString* error)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kConnectMs)) {
        if (error) *error = socket.errorString();
        return false;
    }
    socket.write(Encode(arguments));
    if (!socket.waitForBytesWritten(kAckMs)) {
        if (error) *error = socket.errorString();
        return false;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kAckMs)) {
            if (error) *error = QStringLiteral("no acknowledgement from the running instance");
            return false;
        }
    }
    char ack = 0;
    socket.getChar(&ack);
    return ack == kAck;
}

bool CSingleInstance::Listen(QString* error)
{
    // Nobody answered: whatever socket file is there belongs to a dead process.
    QLocalServer::removeServer(m_socketPath);
    m_server = std::make_unique<QLocalServer>();
    // Besides UserAccessOption, the mode is set explicitly after listen, so the socket file ends
    // up 0600.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        if (error) *error = m_server->errorString();
        m_server.reset();
        return false;
    }
    QFile::setPermissions(m_socketPath, QFile::ReadOwner | QFile::WriteOwner);
    connect(m_server.get(), &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
    return true;
}

void CSingleInstance::OnNewConnection()
{
    // Drains every pending connection. Each socket deletes itself once disconnected, including
    // rejected ones, which are aborted.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Bytes may already be buffered before readyRead was connected, so they are handled now
        // instead of waiting for a signal that may not come again.
        if (socket->bytesAvailable() > 0) OnReadyRead(socket);
    }
}

void CSingleInstance::OnReadyRead(QLocalSocket* socket)
{
    // One message per connection: later data on a socket that was already answered is ignored.
    if (socket->property("done").toBool()) return;
    if (socket->bytesAvailable() < 4) return;
    // Peeks at the length without consuming it, so an incomplete frame is read again from its
    // start on the next readyRead. A length over kMaxMessageBytes drops the connection without an
    // acknowledgement.
    QDataStream peek(socket->peek(4));
    quint32 size = 0;
    peek >> size;
    if (size > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    // A length of 120 waits until 124 bytes are buffered.
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(size)) return;
    socket->read(4);
    QDataStream in(socket->read(size));
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    QStringList arguments;
    in >> magic >> arguments;
    socket->setProperty("done", true);
    // The acknowledgement follows even when the stream fails, the magic differs or no callback is
    // set, so the forwarding start ends at once in every case. The argument list reaches the
    // callback only when all three conditions hold.
    if (in.status() == QDataStream::Ok && magic == kMagic && m_callback) m_callback(arguments);
    socket->putChar(kAck);
    socket->flush();
    // Disconnecting emits disconnected, which runs the socket's deleteLater.
    socket->disconnectFromServer();
}
