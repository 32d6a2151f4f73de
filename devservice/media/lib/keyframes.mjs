// Whether an RTP packet starts a keyframe, for the codecs we forward. A subscriber gets
// video only from a keyframe on, so its decoder never starts on a partial picture.
export function startsKeyframe(mimeType, payload) {
  if (!payload || payload.length < 1) return false;
  const codec = mimeType.toLowerCase();
  if (codec === 'video/vp8') return vp8Keyframe(payload);
  if (codec === 'video/h264') return h264Keyframe(payload);
  return true;
}

function vp8Keyframe(p) {
  // Payload descriptor (RFC 7741 4.2): X, S and partition id; then the VP8 header whose
  // lowest bit is 0 on a key frame.
  let i = 0;
  const first = p[i++];
  const extended = first & 0x80;
  const start = first & 0x10;
  const partition = first & 0x0f;
  if (!start || partition !== 0) return false;
  if (extended) {
    if (i >= p.length) return false;
    const x = p[i++];
    if (x & 0x80) { // picture id
      if (i >= p.length) return false;
      i += p[i] & 0x80 ? 2 : 1;
    }
    if (x & 0x40) i++; // TL0PICIDX
    if (x & 0x30) i++; // TID / KEYIDX
  }
  return i < p.length && (p[i] & 0x01) === 0;
}

function h264Keyframe(p) {
  const type = p[0] & 0x1f;
  if (type === 5 || type === 7) return true;
  if (type === 24) { // STAP-A: look through its units
    for (let i = 1; i + 2 < p.length;) {
      const size = p.readUInt16BE(i);
      const unit = p[i + 2] & 0x1f;
      if (unit === 5 || unit === 7) return true;
      i += 2 + size;
    }
    return false;
  }
  if (type === 28 && p.length > 1) return (p[1] & 0x80) !== 0 && ((p[1] & 0x1f) === 5 || (p[1] & 0x1f) === 7);
  return false;
}
