#pragma once
#include <QString>
#include <optional>

namespace mirvane {

class KeyValueStorage;

// The voice session to rejoin after a reload of the client UI, kept in per-run storage
// under "mirvane.voice.resume".
struct VoiceResume {
    QString scope; // "channel" or "conversation"
    QString roomId;
    std::optional<QString> serverId;
};

// Nothing when the value is missing or unusable. Storage errors are ignored throughout.
std::optional<VoiceResume> readVoiceResume(const KeyValueStorage &storage);
void writeVoiceResume(KeyValueStorage &storage, const VoiceResume &resume);
void removeVoiceResume(KeyValueStorage &storage);

} // namespace mirvane
