#pragma once
// A room joined together with the SDK participant, and what the participant sees of the
// client's screen share: shared by the screen share tests on X11 and Wayland.
#include "client/voice/audio/remote_audio_mixer.h"
#include "client/voice/ffi/ffi_room.h"
#include "client/voice/media_peer.h"
#include "support/await_task.h"

#include <QJsonArray>
#include <memory>

namespace mirvane::testing {

// The participant has the client's screen share (and receives it, with `subscribed`).
inline bool peerSeesScreenShare(MediaPeer &peer, bool subscribed = false)
{
    const QJsonObject tracks = peer.command({{QStringLiteral("cmd"), QStringLiteral("tracks")}, {QStringLiteral("from"), QStringLiteral("client")}});
    for (const QJsonValue &track : tracks.value(QStringLiteral("tracks")).toArray()) {
        if (track[QStringLiteral("screenShare")].toBool() && track[QStringLiteral("kind")].toString() == QLatin1String("video")
            && (!subscribed || track[QStringLiteral("subscribed")].toBool()))
            return true;
    }
    return false;
}

inline std::unique_ptr<FfiRoom> joinedRoom(MediaPeer &peer, RemoteAudioMixer &mixer)
{
    QString error;
    std::unique_ptr<MediaRoom> room = createFfiRoom(mixer, &error);
    if (!room) {
        qWarning() << "no media room:" << error;
        return {};
    }
    const auto joined = test::awaitTask(room->connectTo(peer.url(), peer.token()), 20000);
    if (!joined || !joined->isEmpty())
        return {};
    const QJsonObject peerJoined = peer.command({{QStringLiteral("cmd"), QStringLiteral("join")}, {QStringLiteral("tone"), 0}});
    if (!peerJoined.value(QStringLiteral("joined")).toBool())
        return {};
    return std::unique_ptr<FfiRoom>(static_cast<FfiRoom *>(room.release()));
}

} // namespace mirvane::testing
