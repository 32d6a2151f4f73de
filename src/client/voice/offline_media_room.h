#pragma once
#include "client/voice/media_room.h"

namespace mirvane {

// A room when the media connection cannot be made (no media library, no voice media
// module): every join ends at the connect step with the reason.
class OfflineMediaRoom final : public MediaRoom {
public:
    explicit OfflineMediaRoom(QString reason) : m_reason(std::move(reason)) {}
    QCoro::Task<QString> connectTo(QString, QString) override { co_return m_reason; }
    void disconnectFrom() override {}
    RoomParticipant localParticipant() const override { return {}; }
    QList<RoomParticipant> remoteParticipants() const override { return {}; }
    QCoro::Task<QString> publishMicrophone(LocalAudioTrackPtr) override { co_return QStringLiteral("not connected"); }
    QCoro::Task<QString> replaceMicrophone(LocalAudioTrackPtr) override { co_return QStringLiteral("not connected"); }
    QCoro::Task<QString> setMicrophoneEnabled(bool) override { co_return QStringLiteral("not connected"); }
    void unpublishMicrophone() override {}
    void attachAudio(const QString &, TrackSource) override {}
    void detachAudio(const QString &, TrackSource) override {}
    void setVolume(const QString &, TrackSource, double) override {}

private:
    QString m_reason;
};

} // namespace mirvane
