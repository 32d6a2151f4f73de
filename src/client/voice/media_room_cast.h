#pragma once
#include "client/voice/media_room.h"

namespace mirvane {

// The room of a session comes from the voice media module, which carries its own copy of
// MediaRoom's meta-object; qobject_cast compares meta-object addresses and so fails across
// that boundary. The class name is the same on both sides.
inline MediaRoom *asMediaRoom(QObject *object)
{
    return object && object->inherits("mirvane::MediaRoom") ? static_cast<MediaRoom *>(object) : nullptr;
}

inline const MediaRoom *asMediaRoom(const QObject *object) { return asMediaRoom(const_cast<QObject *>(object)); }

} // namespace mirvane
