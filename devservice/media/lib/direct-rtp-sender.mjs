import { isIP } from 'node:net';
import { ProtectionProfileAeadAes128Gcm, RtpHeader, RTP_EXTENSION_URI, ntpTime } from 'werift';
import { AesGcm128 } from './aes-gcm.mjs';

const noop = () => {};
// How often the sender-report clock pair (NTP time, RTP timestamp) is refreshed. The pair
// stays consistent because both come from the same packet; sender reports go out every
// 0.5 to 1.5 s, so a pair up to this old is as good as one from the last packet.
const reportClockMs = 100;

// Forwards RTP to one subscriber the way the library's RTP sender would, in one pass:
// the sender's header bytes are made once and patched per packet, sealed with a reused
// AES-GCM cipher and written to the connection's UDP socket. The library's path clones
// the packet, rebuilds and serialises its header, creates a cipher and goes through three
// promises per packet; with many subscribers that was most of the server's time.
//
// The packets on the wire are byte for byte what the library sends. Anything this path
// does not cover (continuity rewrites after a source switch, padding, CSRCs, header
// extensions other than the mid, codecs with retransmission, other SRTP profiles, TURN or
// TCP) goes the library's way.
// The sender's own numbers (sequence, timestamp, counts for its reports, SRTP rollover)
// are kept as the library keeps them, so both paths can take turns.
export class DirectRtpSender {
  constructor(sender) {
    this.sender = sender;
    this.srtp = null; // the SRTP session the sealer was made for
    this.sealer = null;
    this.salt = null;
    this.iv = Buffer.alloc(12);
    this.template = null;
    this.shape = {};
    this.codec = null;
    this.nack = false;
    this.clockAt = -Infinity;
  }

  send(rtp) {
    if (!this.sendDirect(rtp)) this.sender.sendRtp(rtp).catch(noop);
  }

  // Returns false when the packet must go the library's way; true when it was handled
  // (sent, or dropped exactly where the library would drop it).
  sendDirect(rtp) {
    const sender = this.sender;
    const { header, payload } = rtp;
    if (sender.pendingRtpEnabled || sender.rtpContinuityPending || sender.redRedundantPayloadType) return false;
    if (header.padding || header.csrc.length > 0) return false;
    if (!sender.canSendRtp()) return true;
    if (this.retransmits(sender.codec)) return false;
    const dtls = sender.dtlsTransport;
    const srtp = dtls.srtp;
    if (!srtp || !this.sealerFor(srtp)) return false;
    const connection = dtls.iceTransport?.connection;
    const pair = connection?.nominated;
    const transport = pair?.protocol?.transport;
    if (pair?.protocol?.type !== 'stun' || transport?.type !== 'udp' || !transport.socket) return false;
    const [address, port] = pair.remoteAddr ?? [];
    if (!isIP(address)) return false;
    const template = this.headerTemplate(header);
    if (!template) return false;
    if (!connection.canSendApplicationData()) return true;

    const sequenceNumber = (header.sequenceNumber + sender.seqOffset) & 0xffff;
    const timestamp = (header.timestamp + sender.timestampOffset) >>> 0;
    const ssrc = sender.ssrc;
    const headerSize = template.length;
    const packet = Buffer.allocUnsafe(headerSize + payload.length + 16);
    template.copy(packet, 0);
    packet[1] = (header.marker ? 0x80 : 0) | (sender.codec.payloadType & 0x7f);
    packet.writeUInt16BE(sequenceNumber, 2);
    packet.writeUInt32BE(timestamp, 4);

    // The library's rollover state for this SSRC advances as if it had sealed the packet.
    const context = srtp.localContext;
    const state = context.getSrtpSsrcState(ssrc);
    context.updateRolloverCount(sequenceNumber, state);
    this.sealPacket(packet, headerSize, payload, ssrc, state.rolloverCounter, sequenceNumber);

    sender.sequenceNumber = sequenceNumber;
    sender.timestamp = timestamp;
    sender.octetCount += payload.length;
    sender.headerBytesSent += headerSize;
    sender.packetCount = (sender.packetCount + 1) >>> 0;
    const now = performance.now();
    if (now - this.clockAt >= reportClockMs) {
      this.clockAt = now;
      sender.ntpTimestamp = ntpTime();
      sender.rtpTimestamp = timestamp;
    }
    if (!sender.rtcpRunning) sender.runRtcp();

    if (transport.closed) return true;
    try {
      transport.socket.send(packet, port, address);
    } catch {
      return true; // the socket closed under us: the library drops such packets too
    }
    dtls.bytesSent += packet.length;
    dtls.packetsSent++;
    pair.packetsSent++;
    pair.bytesSent += packet.length;
    return true;
  }

  // A codec with NACK feedback needs the library's history of sent packets to resend from.
  retransmits(codec) {
    if (codec !== this.codec) {
      this.codec = codec;
      this.nack = (codec.rtcpFeedback ?? []).some((f) => f.type === 'nack' && !f.parameter);
    }
    return this.nack;
  }

  // AEAD_AES_128_GCM of the payload behind the header (RFC 7714): the header is the
  // associated data, the IV is the salt xor (0, SSRC, ROC, SEQ).
  sealPacket(packet, headerSize, payload, ssrc, rolloverCounter, sequenceNumber) {
    const iv = this.iv;
    iv.writeUInt16BE(0, 0);
    iv.writeUInt32BE(ssrc, 2);
    iv.writeUInt32BE(rolloverCounter >>> 0, 6);
    iv.writeUInt16BE(sequenceNumber, 10);
    for (let i = 0; i < 12; i++) iv[i] ^= this.salt[i];
    this.sealer.seal(iv, packet.subarray(0, headerSize), payload, packet, headerSize);
  }

  sealerFor(srtp) {
    if (this.srtp === srtp) return this.sealer !== null;
    this.srtp = srtp;
    const context = srtp.localContext;
    const usable = context?.profile === ProtectionProfileAeadAes128Gcm && context.srtpSessionKey?.length === 16;
    this.sealer = usable ? new AesGcm128(context.srtpSessionKey) : null;
    this.salt = usable ? Buffer.from(context.srtpSessionSalt.subarray(0, 12)) : null;
    return usable;
  }

  // The header the library would write for this sender with sequence number, timestamp
  // and marker left to patch; null when its extensions are not ones this path writes.
  // Made again when what shapes it changes (renegotiation replaces the extension list).
  headerTemplate(header) {
    const sender = this.sender;
    const shape = this.shape;
    if (shape.profile === header.extensionProfile && shape.flag === header.extension && shape.mid === sender.mid
      && shape.ssrc === sender.ssrc && shape.extensions === sender.headerExtensions) return this.template;
    this.shape = { profile: header.extensionProfile, flag: header.extension, mid: sender.mid, ssrc: sender.ssrc, extensions: sender.headerExtensions };
    this.template = null;
    const extensions = [];
    for (const extension of sender.headerExtensions) {
      if (extension.uri !== RTP_EXTENSION_URI.sdesMid) return null;
      if (sender.mid) extensions.push({ id: extension.id, payload: Buffer.from(sender.mid) });
    }
    const made = new RtpHeader({ ssrc: sender.ssrc, extensionProfile: header.extensionProfile, extension: header.extension, extensions });
    this.template = made.serialize(made.serializeSize);
    return this.template;
  }
}
