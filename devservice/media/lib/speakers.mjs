// Speaking from the audio-level header extension: a window's mean level in -dBov (0 is
// loudest, 127 silence) at or above -activeDbov counts as speaking.
const activeDbov = 45;
const levelStep = 0.1;

export function linearLevel(dbov) {
  return Math.min(1, Math.max(0, 10 ** (-dbov / 20)));
}

// `speaking`: participant sid -> level sent while active (updated in place).
// `levels`: participant sid -> window mean in -dBov, or null for no audio.
// Returns the speaker entries to send: new, louder or quieter speakers, and those who stopped.
export function speakerChanges(speaking, levels) {
  const changes = [];
  for (const [sid, dbov] of levels) {
    const active = dbov !== null && dbov <= activeDbov;
    const before = speaking.get(sid);
    if (active) {
      const level = linearLevel(dbov);
      if (before === undefined || Math.abs(before - level) >= levelStep) {
        speaking.set(sid, level);
        changes.push({ sid, level, active: true });
      }
    } else if (before !== undefined) {
      speaking.delete(sid);
      changes.push({ sid, level: 0, active: false });
    }
  }
  for (const sid of [...speaking.keys()])
    if (!levels.has(sid)) {
      speaking.delete(sid);
      changes.push({ sid, level: 0, active: false });
    }
  return changes.sort((a, b) => b.level - a.level);
}
