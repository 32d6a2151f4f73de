import { ConnectionQuality } from '@livekit/protocol';

const silentTrackMs = 5000;

// A participant's connection quality from what its published tracks lost in the window.
// Without published media we have nothing against the connection: excellent.
export function qualityOf(participant, now) {
  let worst = 0;
  for (const track of participant.tracks.values()) {
    if (!track.live) continue;
    const loss = track.takeLoss();
    // An unmuted audio track that stopped arriving entirely means the media path is gone.
    if (loss === null && track.kind === 'audio' && !track.info.muted && now - track.lastPacketAt > silentTrackMs)
      return ConnectionQuality.LOST;
    if (loss !== null) worst = Math.max(worst, loss);
  }
  return qualityForLoss(worst);
}

export function qualityForLoss(loss) {
  if (loss < 0.02) return ConnectionQuality.EXCELLENT;
  if (loss < 0.1) return ConnectionQuality.GOOD;
  return ConnectionQuality.POOR;
}
