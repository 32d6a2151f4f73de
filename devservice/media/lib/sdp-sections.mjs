// The media sections of an offer: what each mid carries, which track id its msid names
// and whether the client still sends on it (a removed track keeps its section, inactive).
export function mediaSections(sdp) {
  const sections = [];
  let current = null;
  for (const raw of sdp.split(/\r?\n/)) {
    const line = raw.trim();
    if (line.startsWith('m=')) {
      const [kind, port] = line.slice(2).split(' ');
      current = { kind, port: Number(port), mid: '', trackId: '', direction: 'sendrecv' };
      sections.push(current);
    } else if (current) {
      if (line.startsWith('a=mid:')) current.mid = line.slice(6);
      else if (line.startsWith('a=msid:')) current.trackId = line.slice(7).split(' ')[1] ?? '';
      else if (/^a=(sendrecv|sendonly|recvonly|inactive)$/.test(line)) current.direction = line.slice(2);
    }
  }
  for (const s of sections) s.sending = s.port !== 0 && (s.direction === 'sendonly' || s.direction === 'sendrecv');
  return sections;
}
