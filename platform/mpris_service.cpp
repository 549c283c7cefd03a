// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/mpris_service.h"

#include <unistd.h>

#include <QDBusAbstractAdaptor>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QLoggingCategory>

// Messages go to the pelmora.mpris category, which can be filtered through Qt's logging rules.
Q_LOGGING_CATEGORY(lcMpris, "pelmora.mpris")

namespace {

// Serves both as the interface of the Seeked signal and as the first argument of
// PropertiesChanged.
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

}  // namespace

// The two interfaces of the service as Qt D-Bus adaptors (properties are read from and written
// through the service); private to it, so they live here.
class CMprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    // The CMprisService constructor creates it and owns it as a child; m_service refers back to
    // that same service.
    explicit CMprisRootAdaptor(CMprisService* service) : QDBusAbstractAdaptor(service), m_service(*service) {}

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Pelmora"); }
    QString DesktopEntry() const { return QStringLiteral("pelmora"); }
    QStringList SupportedUriSchemes() const { return MprisUriSchemes(); }
    QStringList SupportedMimeTypes() const { return MprisMimeTypes(); }

public slots:
    // Both requests are forwarded unchanged to the player.
    void Raise() { m_service.Player().Raise(); }
    void Quit() { m_service.Player().Quit(); }

private:
    CMprisService& m_service;
};

class CMprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ MinimumRate)
    Q_PROPERTY(double MaximumRate READ MaximumRate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit CMprisPlayerAdaptor(CMprisService* service) : QDBusAbstractAdaptor(service), m_service(*service) {}

    QString PlaybackStatus() const { return Status().playbackStatus; }
    QString LoopStatus() const { return Status().loopStatus; }
    void SetLoopStatus(const QString& status) { m_service.Player().SetLoopStatus(status); }
    // Reports the status rate; SetRate below leaves it unchanged when a client writes it.
    double Rate() const { return Status().rate; }
    // The speed follows the menu's steps; a rate asked for from outside is not taken.
    void SetRate(double) {}
    bool Shuffle() const { return Status().shuffle; }
    void SetShuffle(bool on) { m_service.Player().SetShuffle(on); }
    QVariantMap Metadata() const { return CMprisService::Metadata(Status()); }
    double Volume() const { return Status().volume; }
    void SetVolume(double volume) { m_service.Player().SetVolume(volume); }
    // Read from the player on demand rather than from the status, and never part of Update's
    // announcements.
    qlonglong Position() const { return m_service.Player().PositionUs(); }
    double MinimumRate() const { return 0.25; }
    double MaximumRate() const { return 4.0; }
    bool CanGoNext() const { return Status().canGoNext; }
    bool CanGoPrevious() const { return Status().canGoPrevious; }
    bool CanPlay() const { return Status().canPlay; }
    bool CanPause() const { return Status().canPause; }
    bool CanSeek() const { return Status().canSeek; }
    bool CanControl() const { return true; }

public slots:
    void Next() { m_service.Player().Next(); }
    void Previous() { m_service.Player().Previous(); }
    void Pause() { m_service.Player().Pause(); }
    void PlayPause() { m_service.Player().PlayPause(); }
    void Stop() { m_service.Player().Stop(); }
    void Play() { m_service.Player().Play(); }
    // The relative offset in microseconds goes straight to SeekBy, with no range check here.
    void Seek(qlonglong offset) { m_service.Player().SeekBy(offset); }
    // Ignored unless it names the media that is open.
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri) { m_service.Player().OpenUri(uri); }

signals:
    void Seeked(qlonglong position);

private:
    // Every getter goes through this, so no adaptor keeps its own copy of the state.
    const MprisStatus& Status() const { return m_service.Status(); }

    CMprisService& m_service;
};

// SkipEmptyParts drops gaps, so "video/mp4,,audio/flac," yields two entries and an empty macro
// yields an empty list.
QStringList MprisMimeTypes()
{
    // One list for the desktop entry, the bus and "Associate media file types..." (set by the build).
    return QStringLiteral(PELMORA_MIME_TYPES).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// A fixed list, reported as SupportedUriSchemes by the root adaptor.
QStringList MprisUriSchemes()
{
    return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
            QStringLiteral("rtmp"), QStringLiteral("mms"),  QStringLiteral("udp"),   QStringLiteral("rtp")};
}

void CMprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position)
{
    const MprisStatus& status = Status();
    // If no media is open, the track id is from earlier media, or the position is negative,
    // playback stays where it is.
    if (status.trackId.isEmpty() || trackId.path() != status.trackId || position < 0) return;
    // The upper bound is checked only when the length is known, so with lengthUs 0 any
    // non-negative position is passed on. For example, with lengthUs 180000000 a position of
    // 200000000 is ignored and 60000000 becomes SeekTo(60000000).
    if (status.lengthUs > 0 && position > status.lengthUs) return;
    m_service.Player().SeekTo(position);
}

CMprisService::CMprisService(IMprisPlayer& player, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_player(player), m_bus(bus)
{
    // Both adaptors are built before any bus check, so they exist and read Status() even when the
    // service never registers.
    new CMprisRootAdaptor(this);
    new CMprisPlayerAdaptor(this);
    // Without a connected bus the object stays off the bus and m_registered stays false.
    if (!m_bus.isConnected()) return;
    // ExportAdaptors puts the adaptors' properties, slots and signals at the object path; if this
    // fails, the service stays unregistered.
    if (!m_bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportAdaptors)) return;
    // A second player of the same user (single instance off) takes the name with its process id,
    // as remote controls expect of players that run more than once.
    for (const QString& name : {QString::fromLatin1(kServiceName),
                                QStringLiteral("%1.instance%2").arg(QLatin1String(kServiceName)).arg(getpid())}) {
        // DontQueueService fails at once instead of waiting for the name, and DontAllowReplacement
        // stops another client from taking it later. With process id 4321 the second attempt is
        // org.mpris.MediaPlayer2.pelmora.instance4321.
        if (m_bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::DontAllowReplacement) ==
            QDBusConnectionInterface::ServiceRegistered) {
            m_serviceName = name;
            m_registered = true;
            return;
        }
    }
    // Neither name was obtained, so the object is withdrawn and nothing stays reachable at the
    // path.
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
    qCInfo(lcMpris, "remote control names are taken; not on the bus");
}

CMprisService::~CMprisService()
{
    // When m_registered is false nothing was registered, so there is nothing to release; the name
    // is released before the object.
    if (!m_registered) return;
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
}

// Builds the Metadata property: an empty trackId yields only the MPRIS NoTrack path, otherwise the
// track path plus each field that is set.
QVariantMap CMprisService::Metadata(const MprisStatus& status)
{
    QVariantMap map;
    if (status.trackId.isEmpty()) {
        map.insert(QStringLiteral("mpris:trackid"),
                   QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
        return map;
    }
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(status.trackId)));
    // Empty or zero fields are left out rather than sent empty; lengthUs is sent as a 64-bit
    // integer and artists as a string list.
    if (status.lengthUs > 0) map.insert(QStringLiteral("mpris:length"), status.lengthUs);
    if (!status.title.isEmpty()) map.insert(QStringLiteral("xesam:title"), status.title);
    if (!status.artists.isEmpty()) map.insert(QStringLiteral("xesam:artist"), status.artists);
    if (!status.album.isEmpty()) map.insert(QStringLiteral("xesam:album"), status.album);
    if (!status.url.isEmpty()) map.insert(QStringLiteral("xesam:url"), status.url);
    return map;
}

// Stores the new status and announces only the properties whose values differ from the previous
// status.
void CMprisService::Update(const MprisStatus& status)
{
    // An identical status sends nothing, since the defaulted operator== compares every field.
    if (status == m_status) return;
    const MprisStatus old = m_status;
    // The status is stored even when unregistered, so getters and a later Update compare against
    // the current state.
    m_status = status;
    if (!m_registered) return;
    QVariantMap changed;
    // Adds a property only when its value changed, wrapped in a QVariant of its own type; for
    // example, Volume going from 1.0 to 0.5 adds Volume = 0.5.
    const auto note = [&changed](const char* name, const auto& before, const auto& now) {
        if (before != now) changed.insert(QString::fromLatin1(name), QVariant::fromValue(now));
    };
    note("PlaybackStatus", old.playbackStatus, status.playbackStatus);
    note("LoopStatus", old.loopStatus, status.loopStatus);
    note("Rate", old.rate, status.rate);
    note("Shuffle", old.shuffle, status.shuffle);
    note("Volume", old.volume, status.volume);
    note("CanGoNext", old.canGoNext, status.canGoNext);
    note("CanGoPrevious", old.canGoPrevious, status.canGoPrevious);
    note("CanPlay", old.canPlay, status.canPlay);
    note("CanPause", old.canPause, status.canPause);
    note("CanSeek", old.canSeek, status.canSeek);
    // Metadata is a single property, so a change to any of its six fields resends the whole map;
    // for example, a new title alone also resends trackid, length and the rest.
    if (old.trackId != status.trackId || old.lengthUs != status.lengthUs || old.title != status.title ||
        old.artists != status.artists || old.album != status.album || old.url != status.url)
        changed.insert(QStringLiteral("Metadata"), Metadata(status));
    // One signal carries every changed property of the Player interface.
    if (!changed.isEmpty()) SendPropertiesChanged(kPlayerInterface, changed);
}

// Sends Seeked by hand, since Update never reports the position; the argument is in microseconds.
void CMprisService::AnnounceSeek(qlonglong positionUs)
{
    if (!m_registered) return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), kPlayerInterface, QStringLiteral("Seeked"));
    signal << positionUs;
    m_bus.send(signal);
}

void CMprisService::SendPropertiesChanged(const QString& interface, const QVariantMap& changed)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // These are the standard PropertiesChanged arguments: the interface name, the changed values
    // as a{sv} and an empty list of invalidated properties.
    signal << interface << changed << QStringList();
    m_bus.send(signal);
}

#include "mpris_service.moc"
