/*
 * Declares the root and Player remote-control interfaces as adaptors attached to a CMprisService.
 * Each property getter reads the service's current MprisStatus whenever it is read, so no copy has
 * to be kept in step. Writable properties and slots forward to the IMprisPlayer that the service
 * holds. Announcing changes with PropertiesChanged is left to the service. Position is asked of
 * the player directly, because the status carries no position.
 */
#pragma once

// The two interfaces of CMprisService as Qt D-Bus adaptors (properties are read from and written
// through the service).

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

#include "platform/mpris_service.h"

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
    // The service becomes the QObject parent, so the adaptor is deleted with it; m_service refers
    // to that same object.
    explicit CMprisRootAdaptor(CMprisService* service) : QDBusAbstractAdaptor(service), m_service(*service) {}

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    // Only the root and Player interfaces are provided; there is no TrackList interface beside
    // them.
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("Pelmora"); }
    QString DesktopEntry() const { return QStringLiteral("pelmora"); }
    QStringList SupportedUriSchemes() const { return MprisUriSchemes(); }
    QStringList SupportedMimeTypes() const { return MprisMimeTypes(); }

public slots:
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

    // Each getter reads the service's status at the moment of the read, so a value is never older
    // than the last Update.
    QString PlaybackStatus() const { return Status().playbackStatus; }
    QString LoopStatus() const { return Status().loopStatus; }
    void SetLoopStatus(const QString& status) { m_service.Player().SetLoopStatus(status); }
    double Rate() const { return Status().rate; }
    // The speed follows the menu's steps; a rate asked for from outside is not taken.
    void SetRate(double) {}
    bool Shuffle() const { return Status().shuffle; }
    void SetShuffle(bool on) { m_service.Player().SetShuffle(on); }
    // The map is rebuilt on every read by the same function that Update uses for
    // PropertiesChanged, so both show the same fields.
    QVariantMap Metadata() const { return CMprisService::Metadata(Status()); }
    double Volume() const { return Status().volume; }
    void SetVolume(double volume) { m_service.Player().SetVolume(volume); }
    // Asked of the player on every read, since MprisStatus has no position field; the value is in
    // microseconds.
    qlonglong Position() const { return m_service.Player().PositionUs(); }
    // Fixed bounds reported to clients, independent of the rate in the status.
    double MinimumRate() const { return 0.25; }
    double MaximumRate() const { return 4.0; }
    bool CanGoNext() const { return Status().canGoNext; }
    bool CanGoPrevious() const { return Status().canGoPrevious; }
    bool CanPlay() const { return Status().canPlay; }
    bool CanPause() const { return Status().canPause; }
    bool CanSeek() const { return Status().canSeek; }
    // Always true; the individual Can* values come from the status.
    bool CanControl() const { return true; }

public slots:
    void Next() { m_service.Player().Next(); }
    void Previous() { m_service.Player().Previous(); }
    void Pause() { m_service.Player().Pause(); }
    void PlayPause() { m_service.Player().PlayPause(); }
    void Stop() { m_service.Player().Stop(); }
    void Play() { m_service.Player().Play(); }
    // The offset is relative to the current position, in microseconds, and may be negative.
    void Seek(qlonglong offset) { m_service.Player().SeekBy(offset); }
    // Ignored unless it names the media that is open.
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri) { m_service.Player().OpenUri(uri); }

signals:
    // The service announces Seeked through CMprisService::AnnounceSeek, which builds the signal
    // message itself.
    void Seeked(qlonglong position);

private:
    // Returns a reference into the service, valid as long as the service lives.
    const MprisStatus& Status() const { return m_service.Status(); }

    CMprisService& m_service;
};
