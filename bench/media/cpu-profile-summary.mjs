// Reads a V8 .cpuprofile (node --cpu-prof) and prints where the time went: the functions
// with the most self time, and inclusive time of the whole call tree under chosen entries.
// Usage: node cpu-profile-summary.mjs FILE [--top N] [--last SECONDS]
// --last counts only the samples of the profile's final SECONDS (the steady load, without
// start-up and joins).
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

const args = process.argv.slice(2);
const file = args[0];
const option = (name, fallback) => (args.includes(name) ? Number(args[args.indexOf(name) + 1]) : fallback);
const top = option('--top', 30);
const lastSeconds = option('--last', Infinity);
if (!file) {
  console.error('usage: cpu-profile-summary.mjs FILE.cpuprofile [--top N]');
  process.exit(2);
}

const profile = JSON.parse(readFileSync(file, 'utf8'));
const byId = new Map(profile.nodes.map((n) => [n.id, { ...n, self: 0, parent: null }]));
for (const n of byId.values()) for (const c of n.children ?? []) byId.get(c).parent = n;

// Sample i lasted timeDeltas[i + 1] (the delta is the gap before the next sample).
const deltas = profile.timeDeltas;
const from = profile.endTime - lastSeconds * 1e6;
let at = profile.startTime;
for (let i = 0; i < profile.samples.length; i++) {
  at += deltas[i];
  if (at >= from) byId.get(profile.samples[i]).self += (deltas[i + 1] ?? 0) / 1000;
}
const totalMs = [...byId.values()].reduce((s, n) => s + n.self, 0);

const where = (n) => {
  const url = n.callFrame.url || '';
  const at = url.replace(/^file:\/\//, '').replace(/.*node_modules\//, '');
  return `${n.callFrame.functionName || '(anonymous)'} ${at ? `${at.includes('/') ? at : basename(at)}:${n.callFrame.lineNumber + 1}` : ''}`.trim();
};
const pct = (ms) => `${((ms / totalMs) * 100).toFixed(1).padStart(5)} %`;

const self = new Map();
for (const n of byId.values()) self.set(where(n), (self.get(where(n)) ?? 0) + n.self);
console.log(`sampled: ${(totalMs / 1000).toFixed(2)} s of ${((profile.endTime - profile.startTime) / 1e6).toFixed(2)} s wall`);
console.log('\nself time:');
for (const [name, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, top)) console.log(`${pct(ms)}  ${name}`);

// Inclusive time per function name (counted once per sample even when it recurses).
const inclusive = new Map();
for (const leaf of byId.values()) {
  if (!leaf.self) continue;
  const seen = new Set();
  for (let n = leaf; n; n = n.parent) {
    const name = where(n);
    if (seen.has(name)) continue;
    seen.add(name);
    inclusive.set(name, (inclusive.get(name) ?? 0) + leaf.self);
  }
}
console.log('\ninclusive time:');
for (const [name, ms] of [...inclusive].sort((a, b) => b[1] - a[1]).slice(0, top)) console.log(`${pct(ms)}  ${name}`);

// Self time by package or area of this program.
const area = (n) => {
  const url = n.callFrame.url || '';
  const m = url.match(/node_modules\/(@[^/]+\/[^/]+|[^/]+)\/(?:lib\/)?([^/]+)?/);
  if (m) return m[1] === 'werift' ? `werift/${m[2]}` : m[1];
  if (url.includes('/devservice/media/')) return 'media server';
  if (url.startsWith('node:')) return 'node';
  return n.callFrame.functionName.startsWith('(') ? n.callFrame.functionName : 'native/other';
};
const areas = new Map();
for (const n of byId.values()) areas.set(area(n), (areas.get(area(n)) ?? 0) + n.self);
console.log('\nself time by area:');
for (const [name, ms] of [...areas].sort((a, b) => b[1] - a[1])) console.log(`${pct(ms)}  ${name}`);
