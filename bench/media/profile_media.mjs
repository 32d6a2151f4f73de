// Profiles the media server under the benchmark's load: one room of N light participants
// (MIRVANE_BENCH_MEDIA_COUNTS, default 8) for MIRVANE_BENCH_MEDIA_SECONDS (default 10),
// the server run with --cpu-prof, then prints where its time went.
// Usage: node bench/media/profile_media.mjs [output directory]
import { mkdtempSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { withRoom, talk } from './load.mjs';

const count = Number(process.env.MIRVANE_BENCH_MEDIA_COUNTS ?? 8);
const seconds = Number(process.env.MIRVANE_BENCH_MEDIA_SECONDS ?? 10);
const dir = process.argv[2] ?? mkdtempSync(join(tmpdir(), 'media-profile-'));

// The server stops (and writes its profile) as soon as the load ends, so the profile's last
// seconds are the steady load.
await withRoom(count, `profile-${count}`, async (server, people) => {
  await talk(people, seconds * 1000);
  await server.stop();
}, { nodeArgs: ['--cpu-prof', `--cpu-prof-dir=${dir}`] });
const file = readdirSync(dir).filter((f) => f.endsWith('.cpuprofile')).map((f) => join(dir, f)).sort().pop();
console.log(`profile: ${file}`);
const summary = fileURLToPath(new URL('./cpu-profile-summary.mjs', import.meta.url));
process.stdout.write(execFileSync(process.execPath, [summary, file, '--top', '40', '--last', String(Math.max(1, seconds - 2))]));
process.exit(0);
