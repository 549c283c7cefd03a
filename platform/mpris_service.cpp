#include "platform/mpris_service.h"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QLoggingCategory>

#include "platform/mpris_adaptors.h"

Q_LOGGING_CATEGORY(lcMpris, "pelmora.mpris")

namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

}  // namespace

QStringList MprisMimeTypes()
{
    // One list for the desktop entry, the bus and "Associate media file types..." (set by the build).
    return QStringLiteral(PELMORA_MIME_TYPES).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QStringList MprisUriSchemes()
{
    return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("rtsp"),
            QStringLiteral("rtmp"), QStringLiteral("mms"),  QStringLiteral("udp"),   QStringLiteral("rtp")};
}

void CMprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position)
{
    const MprisStatus& status = Status();
    if (status.trackId.isEmpty() || trackId.path() != status.trackId || position < 0) return;
    if (status.lengthUs > 0 && position > status.lengthUs) return;
    m_service.Player().SeekTo(position);
}

CMprisService::CMprisService(IMprisPlayer& player, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_player(player), m_bus(bus)
{
    new CMprisRootAdaptor(this);
    new CMprisPlayerAdaptor(this);
    if (!m_bus.isConnected()) return;
    if (!m_bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportAdaptors)) return;
    // A second player of the same user (single instance off) takes the name with its process id,
    // as remote controls expect of players that run more than once.
    for (const QString& name : {QString::fromLatin1(kServiceName),
                                QStringLiteral("%1.instance%2").arg(QLatin1String(kServiceName)).arg(getpid())}) {
        if (m_bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                               QDBusConnectionInterface::DontAllowReplacement) ==
            QDBusConnectionInterface::ServiceRegistered) {
            m_serviceName = name;
            m_registered = true;
            return;
        }
    }
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
    qCInfo(lcMpris, "remote control names are taken; not on the bus");
}

CMprisService::~CMprisService()
{
    if (!m_registered) return;
    m_bus.unregisterService(m_serviceName);
    m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
}

QVariantMap CMprisService::Metadata(const MprisStatus& status)
{
    QVariantMap map;
    if (status.trackId.isEmpty()) {
        map.insert(QStringLiteral("mpris:trackid"),
                   QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"))));
        return map;
    }
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(status.trackId)));
    if (status.lengthUs > 0) map.insert(QStringLiteral("mpris:length"), status.lengthUs);
    if (!status.title.isEmpty()) map.insert(QStringLiteral("xesam:title"), status.title);
    if (!status.artists.isEmpty()) map.insert(QStringLiteral("xesam:artist"), status.artists);
    if (!status.album.isEmpty()) map.insert(QStringLiteral("xesam:album"), status.album);
    if (!status.url.isEmpty()) map.insert(QStringLiteral("xesam:url"), status.url);
    return map;
}

void CMprisService::Update(const MprisStatus& status)
{
    if (status == m_status) return;
    const MprisStatus old = m_status;
    m_status = status;
    if (!m_registered) return;
    QVariantMap changed;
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
    if (old.trackId != status.trackId || old.lengthUs != status.lengthUs || old.title != status.title ||
        old.artists != status.artists || old.album != status.album || old.url != status.url)
        changed.insert(QStringLiteral("Metadata"), Metadata(status));
    if (!changed.isEmpty()) SendPropertiesChanged(kPlayerInterface, changed);
}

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
    signal << interface << changed << QStringList();
    m_bus.send(signal);
}
