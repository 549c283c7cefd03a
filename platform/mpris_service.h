// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// What the media player remote-control interface shows of the player at one moment.
struct MprisStatus {
    QString playbackStatus = QStringLiteral("Stopped");  // "Playing", "Paused" or "Stopped"
    // The open media; an empty trackId means there is none (and the other fields are ignored).
    QString trackId;  // a D-Bus object path that changes with every media opened
    qlonglong lengthUs = 0;
    QString title;
    QStringList artists;
    QString album;
    QString url;
    double volume = 1.0;  // 0..1
    double rate = 1.0;
    QString loopStatus = QStringLiteral("None");  // "None", "Track" or "Playlist"
    bool shuffle = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canPlay = false;
    bool canPause = false;
    bool canSeek = false;

    bool operator==(const MprisStatus&) const = default;
};

// The media types the player opens (its desktop entry lists the same) and the URI schemes.
QStringList MprisMimeTypes();
QStringList MprisUriSchemes();

// The requests that arrive through the interface; all run on the user-interface thread.
class IMprisPlayer {
public:
    virtual ~IMprisPlayer() = default;
    virtual void Raise() = 0;
    virtual void Quit() = 0;
    virtual void PlayPause() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void Next() = 0;
    virtual void Previous() = 0;
    virtual void SeekBy(qlonglong offsetUs) = 0;
    virtual void SeekTo(qlonglong positionUs) = 0;
    virtual void OpenUri(const QString& uri) = 0;
    virtual void SetVolume(double volume) = 0;  // 0..1
    virtual void SetLoopStatus(const QString& status) = 0;
    virtual void SetShuffle(bool on) = 0;
    virtual qlonglong PositionUs() const = 0;
};

// The player's remote control on the session bus: "org.mpris.MediaPlayer2.pelmora" at
// /org/mpris/MediaPlayer2, with the root and the Player interface. Desktops route their media keys
// and sound-menu buttons to it. The caller hands over each new status; every property that
// changed is announced with PropertiesChanged.
class CMprisService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.pelmora";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    CMprisService(IMprisPlayer& player, const QDBusConnection& bus, QObject* parent = nullptr);
    ~CMprisService() override;
    Q_DISABLE_COPY_MOVE(CMprisService)

    // Whether the name and the object are on the bus (false without a session bus).
    bool Registered() const { return m_registered; }
    void Update(const MprisStatus& status);
    // After a seek, the position it went to.
    void AnnounceSeek(qlonglong positionUs);

    const MprisStatus& Status() const { return m_status; }
    IMprisPlayer& Player() const { return m_player; }

    // The properties of the Player interface as they are read over the bus.
    static QVariantMap Metadata(const MprisStatus& status);

private:
    void SendPropertiesChanged(const QString& interface, const QVariantMap& changed);

    IMprisPlayer& m_player;
    QDBusConnection m_bus;
    MprisStatus m_status;
    QString m_serviceName;
    bool m_registered = false;
};
