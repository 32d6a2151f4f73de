/*
 * Plays sounds without waiting on them: each play() makes its own QSoundEffect child, tracks it in
 * m_players and frees it once it stops after loading or reports an error.
 */
#include "client/voice/devices/voice_sounds.h"

#include <QSoundEffect>

namespace mirvane {

void VoiceSounds::play(const QUrl &source)
{
    auto *player = new QSoundEffect(this);
    m_players.insert(player);
    const auto finish = [this, player] {
        // Removing from the set first means deleteLater runs once, even if both signals fire.
        if (m_players.remove(player))
            player->deleteLater();
    };
    connect(player, &QSoundEffect::playingChanged, this, [player, finish] {
        if (!player->isPlaying() && player->status() == QSoundEffect::Ready)
            finish();
    });
    connect(player, &QSoundEffect::statusChanged, this, [player, finish] {
        if (player->status() == QSoundEffect::Error)
            finish();
    });
    player->setSource(source); // loads ahead of the play
    player->play();
}

} // namespace mirvane
