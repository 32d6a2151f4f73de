// The one-pass forwarding path: its AES-GCM against Node's, and its packets on a real
// connection against what the library itself would have sent for the same input.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createCipheriv, randomBytes } from 'node:crypto';
import { RTCPeerConnection, MediaStream, RtpPacket, RtpHeader } from 'werift';
import { AesGcm128 } from '../../devservice/media/lib/aes-gcm.mjs';
import { DirectRtpSender } from '../../devservice/media/lib/direct-rtp-sender.mjs';
import { peerConfig } from '../../devservice/media/lib/rtc-config.mjs';
import { firstInterfaceAddress } from '../../devservice/media/lib/options.mjs';

test('AES-128-GCM sealing matches Node for every block alignment', () => {
  // [associated data bytes, plaintext bytes]: empty, partial, exact and multi-block on both.
  const sizes = [[12, 0], [12, 1], [12, 15], [12, 16], [12, 17], [0, 33], [20, 80], [16, 64], [24, 1200], [28, 1500]];
  for (const [aadSize, size] of sizes) {
    for (let round = 0; round < 5; round++) {
      const key = randomBytes(16);
      const iv = randomBytes(12);
      const aad = randomBytes(aadSize);
      const plaintext = randomBytes(size);
      const node = createCipheriv('aes-128-gcm', key, iv);
      node.setAAD(aad);
      const expected = Buffer.concat([node.update(plaintext), node.final(), node.getAuthTag()]);
      const out = Buffer.alloc(size + 16 + 3);
      const sealer = new AesGcm128(key);
      assert.equal(sealer.seal(iv, aad, plaintext, out, 3), size + 16);
      assert.deepEqual(out.subarray(3), expected, `aad ${aadSize}, plaintext ${size}`);
      // The same cipher seals the next message independently of the last one.
      const again = Buffer.alloc(size + 16 + 3);
      sealer.seal(iv, aad, plaintext, again, 3);
      assert.deepEqual(again.subarray(3), expected);
    }
  }
});

// A server-side subscriber connection sending one audio track to a werift client, with
// every datagram the server sends recorded. On a busy machine the library's handshake
// sometimes fails when its first flight is sent again; that is not what is tested here, so
// such a pair is replaced.
async function connectedAudio(t) {
  for (let attempt = 1; ; attempt++) {
    const pair = await audioPair(t);
    if (pair || attempt === 3) return pair ?? assert.fail('no connection in three attempts');
  }
}

async function audioPair(t) {
  const rtcAddress = firstInterfaceAddress();
  const server = new RTCPeerConnection(peerConfig({ rtcAddress }, 'subscriber'));
  const client = new RTCPeerConnection(peerConfig({ rtcAddress }, 'subscriber'));
  t.after(() => Promise.all([server.close(), client.close()]));
  const transceiver = server.addTransceiver('audio', { direction: 'sendonly', streams: [new MediaStream({ id: 'PA_a|TR_a' })] });
  const received = [];
  client.onTrack.subscribe((track) => track.onReceiveRtp.subscribe((rtp) => received.push(rtp)));
  server.onIceCandidate.subscribe((c) => c && client.addIceCandidate(c.toJSON()).catch(() => {}));
  client.onIceCandidate.subscribe((c) => c && server.addIceCandidate(c.toJSON()).catch(() => {}));
  await server.setLocalDescription(await server.createOffer());
  await client.setRemoteDescription(server.localDescription);
  await client.setLocalDescription(await client.createAnswer());
  await server.setRemoteDescription(client.localDescription);
  const sender = transceiver.sender;
  // Both ends connected: the client drops what arrives before its own handshake ends.
  await until(() => [server, client].every((pc) => ['connected', 'failed'].includes(pc.connectionState)), 'connection',
    () => `server ${server.connectionState}, client ${client.connectionState}`);
  if (server.connectionState !== 'connected' || client.connectionState !== 'connected') {
    await Promise.all([server.close(), client.close()]);
    return null;
  }
  const sent = [];
  const socket = sender.dtlsTransport.iceTransport.connection.nominated.protocol.transport.socket;
  const send = socket.send.bind(socket);
  socket.send = (data, ...rest) => {
    sent.push(Buffer.from(data));
    return send(data, ...rest);
  };
  return { sender, received, sent };
}

async function until(condition, what, describe = null, ms = 10000) {
  const end = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}${describe ? `: ${describe()}` : ''}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// What the library's own sealing gives for this header and payload, from a fresh SRTP
// session with the connection's keys and the given rollover count.
function librarySealed(sender, header, payload, rolloverCounter) {
  const srtp = sender.dtlsTransport.srtp;
  const context = new srtp.constructor(srtp.config).localContext;
  const state = context.getSrtpSsrcState(header.ssrc);
  state.rolloverCounter = rolloverCounter;
  state.rolloverHasProcessed = true;
  state.lastSequenceNumber = header.sequenceNumber;
  return context.encryptRtp(payload, header);
}

// An incoming packet as the publisher side hands it over: extensions already cleared.
const incoming = (sequenceNumber, timestamp, marker, payload) => new RtpPacket(
  new RtpHeader({ payloadType: 111, sequenceNumber, timestamp, marker, ssrc: 0x1234, extension: true, extensions: [] }),
  payload,
);

test('forwarded packets are what the library would send, across the sequence wrap', async (t) => {
  const { sender, received, sent } = await connectedAudio(t);
  const direct = new DirectRtpSender(sender);
  // Sequence numbers run over 65535, so the rollover count moves into the IV.
  const inputs = [[65533, 1000, false], [65534, 1960, true], [65535, 2920, false], [0, 3880, false], [1, 4840, false]];
  for (const [seq, ts, marker] of inputs) {
    const payload = randomBytes(80);
    const before = sent.length;
    assert.equal(direct.sendDirect(incoming(seq, ts, marker, payload)), true, 'taken by the direct path');
    assert.equal(sent.length, before + 1, 'sent at once');
    const header = new RtpHeader({
      payloadType: sender.codec.payloadType, sequenceNumber: (seq + sender.seqOffset) & 0xffff,
      timestamp: (ts + sender.timestampOffset) >>> 0, marker, ssrc: sender.ssrc, extension: true,
      extensions: [{ id: sender.headerExtensions[0].id, payload: Buffer.from(sender.mid) }],
    });
    const rollover = sender.dtlsTransport.srtp.localContext.getSrtpSsrcState(sender.ssrc).rolloverCounter;
    assert.deepEqual(sent.at(-1), librarySealed(sender, header, payload, rollover), `packet ${seq}`);
    assert.equal(sender.sequenceNumber, header.sequenceNumber);
    assert.equal(sender.timestamp, header.timestamp);
  }
  assert.equal(sender.packetCount, inputs.length);
  assert.equal(sender.dtlsTransport.srtp.localContext.getSrtpSsrcState(sender.ssrc).rolloverCounter, 1);
  // The client authenticated and decrypted every one (a bad tag or IV would be dropped).
  await until(() => received.length === inputs.length, 'all packets at the client');
  assert.deepEqual(received.map((r) => r.header.sequenceNumber), inputs.map(([seq]) => (seq + sender.seqOffset) & 0xffff));
  assert.deepEqual(received.map((r) => r.header.marker), inputs.map(([, , marker]) => marker));
});

test('what the direct path does not cover goes the library way and numbering stays continuous', async (t) => {
  const { sender, received, sent } = await connectedAudio(t);
  const direct = new DirectRtpSender(sender);
  direct.send(incoming(100, 5000, false, randomBytes(60)));
  // A source switch: the library rewrites numbering from here on, the next packet its way.
  sender.replaceRTP({ sequenceNumber: 0, timestamp: 0 });
  assert.equal(direct.sendDirect(incoming(7, 90000, false, randomBytes(60))), false);
  direct.send(incoming(7, 90000, false, randomBytes(60)));
  assert.equal(sender.rtpContinuityPending, false, 'the library took the switch');
  assert.equal(direct.sendDirect(incoming(8, 90960, false, randomBytes(60))), true);
  // Padding is the library's to write.
  const padded = incoming(9, 91920, false, randomBytes(60));
  padded.header.padding = true;
  padded.header.paddingSize = 4;
  assert.equal(direct.sendDirect(padded), false);
  await until(() => received.length === 3, 'three packets at the client');
  const seqs = received.map((r) => r.header.sequenceNumber);
  assert.deepEqual(seqs, [seqs[0], (seqs[0] + 1) & 0xffff, (seqs[0] + 2) & 0xffff]);
  assert.equal(sent.length >= 3, true);
});
