// The offered load shared by the media benchmarks: a room of light participants, each
// sending one Opus-sized frame per 20 ms to all others.
import { startMediaServer } from '../../tests/media/support/media-server.mjs';
import { LightParticipant } from './light-participant.mjs';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Runs `body(server, people)` with `count` participants joined to `room`; `serverOptions`
// go to startMediaServer (e.g. nodeArgs for a profile).
export async function withRoom(count, room, body, serverOptions = {}) {
  const server = await startMediaServer(['--quiet'], serverOptions);
  const people = [];
  try {
    for (let i = 0; i < count; i++) people.push(await new LightParticipant(`p${i}`).join(server, room));
    await settled(people);
    return await body(server, people);
  } finally {
    for (const p of people) await p.leave().catch(() => {});
    await server.stop();
  }
}

// Waits (up to 20 s) until every subscriber connection has connected or failed. On a busy
// machine the library's handshake sometimes fails; such a participant hears nothing, which
// the benchmarks report (and their per-frame figures allow for).
async function settled(people) {
  const end = Date.now() + 20000;
  while (Date.now() < end && !people.every((p) => ['connected', 'failed', 'closed'].includes(p.subscriber.connectionState)))
    await sleep(100);
}

export const listening = (people) => people.filter((p) => p.subscriber.connectionState === 'connected').length;

// Every participant sends a frame per 20 ms for `ms`, catching up after late timers (the
// machine is shared) so the offered load stays at the nominal rate.
export async function talk(people, ms, timedEvery = 0) {
  const start = performance.now();
  let n = 0;
  while (performance.now() - start < ms) {
    const due = Math.floor((performance.now() - start) / 20);
    for (let burst = 0; n < due && burst < 25; burst++) {
      n++;
      for (const p of people) p.sendFrame(timedEvery > 0 && n % timedEvery === 0 && burst === 0);
    }
    await sleep(5);
  }
}
