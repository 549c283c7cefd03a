// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Lets only the first process of a user run: the first one listens on a local socket
// ($XDG_RUNTIME_DIR/<identifier>.sock, owner only, peer uid checked); a later start hands its
// argument vector to it, waits for the acknowledgement and ends. A socket left behind by a
// crashed first instance is taken over. A lock file keeps two simultaneous starts apart.
class CSingleInstance : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QStringList& arguments)>;

    enum class Role { Primary, Forwarded, Failed };

    explicit CSingleInstance(const QString& identifier, const QString& runtimeFolder = QString(),
                             QObject* parent = nullptr);
    ~CSingleInstance() override;
    Q_DISABLE_COPY_MOVE(CSingleInstance)

    // Becomes the first instance (callback runs for every later start, on this thread's event
    // loop) or forwards `arguments` to the running one.
    Role Initialize(const QStringList& arguments, Callback callback, QString* error = nullptr);

    QString SocketPath() const { return m_socketPath; }

    // Upper bound for one forwarded argument vector.
    static constexpr qint64 kMaxMessageBytes = 1 << 20;

private:
    bool Forward(const QStringList& arguments, QString* error);
    bool Listen(QString* error);
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QString m_socketPath;
    QString m_lockPath;
    Callback m_callback;
    std::unique_ptr<QLocalServer> m_server;
};
