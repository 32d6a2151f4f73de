// The offered load shared by the media benchmarks: a room of light participants, each
// sending one Opus-sized frame per 20 ms to all others.
import { fork } from 'node:child_process';
import { setPriority } from 'node:os';
import { fileURLToPath } from 'node:url';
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
export async function settled(people) {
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

// A worker process holding some of a room's participants (load-worker.mjs).
function startWorker() {
  const child = fork(fileURLToPath(new URL('./load-worker.mjs', import.meta.url)), [], { stdio: 'inherit' });
  // Below the server under measurement: on a busy machine the load must not take its turns.
  try {
    setPriority(child.pid, 10);
  } catch {
    // not allowed here: the load runs at the usual priority
  }
  const waiting = new Map();
  let next = 0;
  child.on('message', ({ id, ...reply }) => {
    const done = waiting.get(id);
    waiting.delete(id);
    if (reply.error) done?.reject(new Error(reply.error));
    else done?.resolve(reply);
  });
  child.on('exit', () => {
    for (const done of waiting.values()) done.reject(new Error('a load worker ended'));
    waiting.clear();
  });
  return {
    child,
    ask(cmd, fields = {}) {
      return new Promise((resolve, reject) => {
        const id = next++;
        waiting.set(id, { resolve, reject });
        child.send({ id, cmd, ...fields });
      });
    },
  };
}

// Like withRoom, with the participants spread over `workerCount` processes (round robin) so
// that receiving a large room's traffic does not starve the load. `body(server, crowd)`
// gets crowd.talk(ms, timedEvery) (all workers at once), crowd.counts() (summed over the
// workers: sent, received, listening, cpuUs, drops; the latencies of the last talk) and
// crowd.pids.
export async function withSplitRoom(count, room, workerCount, body) {
  const server = await startMediaServer(['--quiet']);
  const workers = [];
  try {
    for (let w = 0; w < Math.min(workerCount, count); w++) workers.push(startWorker());
    for (let i = 0; i < count; i++) {
      const identity = `p${i}`;
      // Joined one at a time, as in withRoom, so the room grows in a known order.
      await workers[i % workers.length].ask('join', { url: server.url, tokens: [{ identity, token: await server.token(identity, room) }] });
    }
    await Promise.all(workers.map((w) => w.ask('settle')));
    const crowd = {
      pids: workers.map((w) => w.child.pid),
      talk: (ms, timedEvery = 0) => Promise.all(workers.map((w) => w.ask('talk', { ms, timedEvery }))),
      async counts() {
        const all = await Promise.all(workers.map((w) => w.ask('counts')));
        const sum = (key) => all.reduce((s, c) => s + c[key], 0);
        return { sent: sum('sent'), received: sum('received'), listening: sum('listening'), cpuUs: sum('cpuUs'),
          drops: sum('drops'), latencies: all.flatMap((c) => c.latencies) };
      },
    };
    return await body(server, crowd);
  } finally {
    await Promise.all(workers.map((w) => w.ask('leave').catch(() => {})));
    for (const w of workers) w.child.kill();
    await server.stop();
  }
}
