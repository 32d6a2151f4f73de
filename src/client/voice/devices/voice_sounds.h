#pragma once
#include <QObject>
#include <QSet>
#include <QUrl>

class QSoundEffect;

namespace mirvane {

// Plays the join and leave sounds. Each play gets its own player, kept until it ends
// or fails; a player that cannot play is dropped silently.
class VoiceSounds : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void play(const QUrl &source);
    int playing() const { return int(m_players.size()); }

private:
    QSet<QSoundEffect *> m_players;
};

} // namespace mirvane
