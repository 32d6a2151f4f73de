// CPU and memory of the media server with 2, 8 and 16 participants each publishing one
// Opus-sized stream to all others, and the one-way time a frame takes through it on loopback.
// Prints "name: value unit" lines. Short on purpose: the machine is shared.
import { readFileSync } from 'node:fs';
import { withRoom, withSplitRoom, talk } from './load.mjs';
import { udpDrops } from './socket-drops.mjs';

const ticksPerSecond = 100; // USER_HZ on Linux
const warmupMs = 3000;
const measureMs = Number(process.env.MIRVANE_BENCH_MEDIA_SECONDS ?? 6) * 1000;

// [user, system] clock ticks of a process.
function cpuTicksSplit(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return [Number(fields[11]), Number(fields[12])];
}

function cpuTicks(pid) {
  const [user, system] = cpuTicksSplit(pid);
  return user + system;
}

function rssMiB(pid) {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:'));
  return Number(line.split(/\s+/)[1]) / 1024;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? NaN;
};
const percentile = (values, q) => [...values].sort((a, b) => a - b)[Math.floor(values.length * q)] ?? NaN;

// MIRVANE_BENCH_MEDIA_COUNTS="8" measures only that room size (and skips the latency run
// unless "latency" is listed too).
const counts = (process.env.MIRVANE_BENCH_MEDIA_COUNTS ?? '2 8 16 latency').split(/[\s,]+/).filter(Boolean);

// CPU of `pid` per whole second while `work` runs: returns the per-second shares (% of one
// core), so the peak second shows beside the mean.
async function sampleCpu(pid, work) {
  const shares = [];
  let ticks = cpuTicks(pid);
  let at = performance.now();
  const timer = setInterval(() => {
    const nowTicks = cpuTicks(pid);
    const now = performance.now();
    shares.push(((nowTicks - ticks) / ticksPerSecond / ((now - at) / 1000)) * 100);
    ticks = nowTicks;
    at = now;
  }, 1000);
  try {
    await work();
  } finally {
    clearInterval(timer);
  }
  return shares;
}

// The participants of a room live in up to this many load processes (one process cannot
// receive a room of 16's traffic).
const workerCount = Number(process.env.MIRVANE_BENCH_MEDIA_WORKERS ?? 4);

for (const count of counts.filter((c) => /^\d+$/.test(c)).map(Number)) {
  await withSplitRoom(count, `bench-${count}`, workerCount, async (server, crowd) => {
    await crowd.talk(warmupMs);
    const before = cpuTicks(server.child.pid);
    const systemBefore = cpuTicksSplit(server.child.pid)[1];
    const serverDropsBefore = udpDrops(server.child.pid);
    const first = await crowd.counts();
    const started = performance.now();
    // Every fifth frame carries its send time, for the one-way time under this load.
    const shares = await sampleCpu(server.child.pid, () => crowd.talk(measureMs, 5));
    const seconds = (performance.now() - started) / 1000;
    const cpuSeconds = (cpuTicks(server.child.pid) - before) / ticksPerSecond;
    const cpu = (cpuSeconds / seconds) * 100;
    const systemCpu = ((cpuTicksSplit(server.child.pid)[1] - systemBefore) / ticksPerSecond / seconds) * 100;
    const last = await crowd.counts();
    const received = last.received - first.received;
    const sent = last.sent - first.sent;
    const expected = sent * (count - 1);
    const rate = sent / count / seconds;
    console.log(`media_listening_${count}_participants: ${last.listening} of ${count} subscriber connections up`);
    console.log(`media_send_rate_${count}_participants: ${rate.toFixed(1)} frames/s each`);
    console.log(`media_bench_clients_cpu_${count}_participants: ${((last.cpuUs - first.cpuUs) / 1e6 / seconds * 100).toFixed(1)} % of one core over ${crowd.pids.length} processes`);
    console.log(`media_cpu_${count}_participants: ${cpu.toFixed(1)} % of one core`);
    // The kernel's share: UDP sends and receives, which no change in JavaScript removes.
    console.log(`media_cpu_system_${count}_participants: ${systemCpu.toFixed(1)} % of one core`);
    console.log(`media_cpu_peak_second_${count}_participants: ${Math.max(...shares).toFixed(1)} % of one core`);
    console.log(`media_rss_${count}_participants: ${rssMiB(server.child.pid).toFixed(0)} MiB`);
    console.log(`media_delivered_${count}_participants: ${((received / expected) * 100).toFixed(1)} % of frames`);
    // Frames lost in full receive buffers: at the server (it never saw them) or at the
    // participants (the server forwarded them; the load it carried was the full one).
    console.log(`media_dropped_at_server_${count}_participants: ${udpDrops(server.child.pid) - serverDropsBefore} datagrams`);
    console.log(`media_dropped_at_participants_${count}_participants: ${last.drops - first.drops} datagrams of ${expected} frames`);
    // On a busy machine the server may get less CPU than it needs and drop frames; the cost
    // per delivered frame, times the nominal rate, is the load it would carry in full.
    const perFrameUs = (cpuSeconds * 1e6) / Math.max(1, received);
    console.log(`media_cpu_per_delivered_frame_${count}_participants: ${perFrameUs.toFixed(0)} us`);
    console.log(`media_forward_latency_median_${count}_participants: ${median(last.latencies).toFixed(2)} ms`);
    console.log(`media_forward_latency_p95_${count}_participants: ${percentile(last.latencies, 0.95).toFixed(2)} ms`);
    console.log(`media_cpu_projected_${count}_participants: ${((perFrameUs * count * (count - 1) * 50) / 1e4).toFixed(1)} % of one core`);
  });
}

if (counts.includes('latency')) {
  await withRoom(2, 'bench-latency', async (server, people) => {
    await talk(people, warmupMs);
    await talk(people, measureMs, 5);
    const latencies = people.flatMap((p) => p.latencies);
    console.log(`media_forward_latency_median: ${median(latencies).toFixed(2)} ms`);
    console.log(`media_forward_latency_p95: ${percentile(latencies, 0.95).toFixed(2)} ms`);
  });
}
process.exit(0);
