import { createCipheriv } from 'node:crypto';

// AES-128-GCM sealing with one long-lived cipher per key. Node's own GCM needs a new cipher
// object (and five native calls) per message, which dominated the forwarding cost; here the
// counter blocks go through a reused AES-ECB cipher in one native call and GHASH runs in JS
// with 4-bit tables (Shoup's method). Only sealing: opening stays with the library.

// Reduction of the four bits shifted out of GHASH's low end (x^128 = x^7 + x^2 + x + 1).
const last4 = new Int32Array([
  0x0000, 0x1c20, 0x3840, 0x2460, 0x7080, 0x6ca0, 0x48c0, 0x54e0,
  0xe100, 0xfd20, 0xd940, 0xc560, 0x9180, 0x8da0, 0xa9c0, 0xb5e0,
].map((v) => v << 16));

export class AesGcm128 {
  constructor(key) {
    if (key.length !== 16) throw new Error('AES-128-GCM needs a 16-byte key');
    this.ecb = createCipheriv('aes-128-ecb', key, null);
    this.ecb.setAutoPadding(false);
    this.table = hashTable(this.ecb.update(Buffer.alloc(16)));
    this.blocks = Buffer.alloc(16 * 8); // counter blocks, grown for larger messages
    this.state = new Int32Array(4);
  }

  // Writes E(plaintext) and the 16-byte tag into `out` at `at`; returns the bytes written.
  // `iv` is 12 bytes; `aad` is authenticated as it is.
  seal(iv, aad, plaintext, out, at) {
    const length = plaintext.length;
    const n = (length + 15) >>> 4;
    const size = (n + 1) * 16;
    if (this.blocks.length < size) this.blocks = Buffer.alloc(size * 2);
    const blocks = this.blocks;
    // J0 = IV || 1, then inc32(J0) for each keystream block.
    for (let b = 0, o = 0; b <= n; b++, o += 16) {
      iv.copy(blocks, o, 0, 12);
      blocks.writeUInt32BE(b + 1, o + 12);
    }
    const stream = this.ecb.update(blocks.subarray(0, size));
    for (let i = 0; i < length; i++) out[at + i] = plaintext[i] ^ stream[16 + i];
    const s = this.state;
    s.fill(0);
    absorb(this.table, s, aad, 0, aad.length);
    absorb(this.table, s, out, at, length);
    // Bit lengths as two 64-bit numbers.
    absorbWords(this.table, s, Math.floor(aad.length / 0x20000000), aad.length << 3, Math.floor(length / 0x20000000), length << 3);
    const tagAt = at + length;
    out.writeInt32BE(s[0] ^ stream.readInt32BE(0), tagAt);
    out.writeInt32BE(s[1] ^ stream.readInt32BE(4), tagAt + 4);
    out.writeInt32BE(s[2] ^ stream.readInt32BE(8), tagAt + 8);
    out.writeInt32BE(s[3] ^ stream.readInt32BE(12), tagAt + 12);
    return length + 16;
  }
}

// Multiples of H for every 4-bit value, four 32-bit words each (most significant first).
function hashTable(h) {
  const t = new Int32Array(16 * 4);
  let v0 = h.readInt32BE(0);
  let v1 = h.readInt32BE(4);
  let v2 = h.readInt32BE(8);
  let v3 = h.readInt32BE(12);
  const put = (i, a, b, c, d) => {
    t[i * 4] = a;
    t[i * 4 + 1] = b;
    t[i * 4 + 2] = c;
    t[i * 4 + 3] = d;
  };
  put(8, v0, v1, v2, v3);
  for (let i = 4; i > 0; i >>= 1) {
    const carry = v3 & 1;
    v3 = (v3 >>> 1) | (v2 << 31);
    v2 = (v2 >>> 1) | (v1 << 31);
    v1 = (v1 >>> 1) | (v0 << 31);
    v0 = (v0 >>> 1) ^ (carry ? 0xe1000000 | 0 : 0);
    put(i, v0, v1, v2, v3);
  }
  for (let i = 2; i <= 8; i *= 2)
    for (let j = 1; j < i; j++)
      for (let w = 0; w < 4; w++) t[(i + j) * 4 + w] = t[i * 4 + w] ^ t[j * 4 + w];
  return t;
}

// s = (s ^ block) * H for each block of data[at, at + length), the last one zero-padded.
function absorb(table, s, data, at, length) {
  const end = at + length;
  let i = at;
  for (; i + 16 <= end; i += 16)
    absorbWords(table, s, data.readInt32BE(i), data.readInt32BE(i + 4), data.readInt32BE(i + 8), data.readInt32BE(i + 12));
  if (i < end) {
    const w = [0, 0, 0, 0];
    for (let k = 0; i < end; i++, k++) w[k >>> 2] |= data[i] << (24 - (k & 3) * 8);
    absorbWords(table, s, w[0], w[1], w[2], w[3]);
  }
}

function absorbWords(t, s, w0, w1, w2, w3) {
  const x0 = s[0] ^ w0;
  const x1 = s[1] ^ w1;
  const x2 = s[2] ^ w2;
  const x3 = s[3] ^ w3;
  let z0 = 0;
  let z1 = 0;
  let z2 = 0;
  let z3 = 0;
  // From the last byte to the first, low nibble then high nibble.
  for (let i = 15; i >= 0; i--) {
    const word = i < 4 ? x0 : i < 8 ? x1 : i < 12 ? x2 : x3;
    const byte = (word >>> ((3 - (i & 3)) * 8)) & 0xff;
    const lo = (byte & 0x0f) * 4;
    const hi = (byte >>> 4) * 4;
    if (i !== 15) {
      const rem = z3 & 0xf;
      z3 = (z3 >>> 4) | (z2 << 28);
      z2 = (z2 >>> 4) | (z1 << 28);
      z1 = (z1 >>> 4) | (z0 << 28);
      z0 = (z0 >>> 4) ^ last4[rem];
    }
    z0 ^= t[lo];
    z1 ^= t[lo + 1];
    z2 ^= t[lo + 2];
    z3 ^= t[lo + 3];
    const rem = z3 & 0xf;
    z3 = (z3 >>> 4) | (z2 << 28);
    z2 = (z2 >>> 4) | (z1 << 28);
    z1 = (z1 >>> 4) | (z0 << 28);
    z0 = (z0 >>> 4) ^ last4[rem];
    z0 ^= t[hi];
    z1 ^= t[hi + 1];
    z2 ^= t[hi + 2];
    z3 ^= t[hi + 3];
  }
  s[0] = z0;
  s[1] = z1;
  s[2] = z2;
  s[3] = z3;
}
