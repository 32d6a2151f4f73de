// Datagrams the kernel dropped because a process's UDP receive buffers were full
// (/proc/net/udp, per socket), so a benchmark can tell where undelivered frames were lost.
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';

function socketInodes(pid) {
  const inodes = new Set();
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      const m = readlinkSync(`/proc/${pid}/fd/${fd}`).match(/^socket:\[(\d+)\]$/);
      if (m) inodes.add(m[1]);
    } catch {
      // closed meanwhile
    }
  }
  return inodes;
}

// Total drops over the UDP sockets `pid` holds now.
export function udpDrops(pid) {
  const inodes = socketInodes(pid);
  let drops = 0;
  for (const line of readFileSync('/proc/net/udp', 'utf8').split('\n').slice(1)) {
    const f = line.trim().split(/\s+/);
    if (f.length >= 13 && inodes.has(f[9])) drops += Number(f[12]);
  }
  return drops;
}
