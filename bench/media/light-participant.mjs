// A light participant for load: werift peer connections speaking the signalling by hand,
// publishing one Opus-sized RTP stream and counting (and timing) what it receives.
import { RTCPeerConnection, RTCRtpCodecParameters, RtpPacket, RtpHeader, MediaStream } from 'werift';
import { AddTrackRequest, SessionDescription, TrackType, TrackSource, TrickleRequest, SignalTarget } from '@livekit/protocol';
import { SignalClient } from '../../tests/media/support/signal-client.mjs';

const opus = () => new RTCRtpCodecParameters({ mimeType: 'audio/opus', clockRate: 48000, channels: 2, payloadType: 111 });
const payloadBytes = 80; // a 20 ms Opus frame at 32 kbit/s
const magic = 0x4d49524e; // marks a timed frame
// Milliseconds on a clock every load process shares (the sender may be another process).
const wallMs = () => performance.timeOrigin + performance.now();

export class LightParticipant {
  constructor(identity) {
    this.identity = identity;
    this.received = 0;
    this.sent = 0;
    this.latencies = [];
    this.seq = 0;
    this.timestamp = 0;
  }

  async join(server, room) {
    return this.joinWithToken(server, await server.token(this.identity, room));
  }

  // server: only its url is used (a worker process has no minting server object).
  async joinWithToken(server, token) {
    this.signal = await SignalClient.open(server, token);
    await this.signal.next('join');
    this.publisher = new RTCPeerConnection({ codecs: { audio: [opus()] }, iceServers: [] });
    this.subscriber = new RTCPeerConnection({ codecs: { audio: [opus()] }, iceServers: [] });
    for (const [pc, target] of [[this.publisher, SignalTarget.PUBLISHER], [this.subscriber, SignalTarget.SUBSCRIBER]]) {
      pc.onIceCandidate.subscribe((c) => {
        if (c) this.signal.send('trickle', new TrickleRequest({ candidateInit: JSON.stringify(c.toJSON()), target }));
      });
    }
    this.signal.ws.on('message', () => this.drain());
    this.subscriber.onTrack.subscribe((track) => track.onReceiveRtp.subscribe((rtp) => this.arrived(rtp)));
    this.publisher.createDataChannel('_reliable');
    // The stream gives the section its msid, whose track id names the track's cid.
    const transceiver = this.publisher.addTransceiver('audio', { direction: 'sendonly', streams: [new MediaStream({ id: this.identity })] });
    this.sender = transceiver.sender;
    const cid = this.sender.trackId;
    this.signal.send('addTrack', new AddTrackRequest({ cid, name: 'microphone', type: TrackType.AUDIO, source: TrackSource.MICROPHONE }));
    await this.signal.next('trackPublished', (p) => p.cid === cid);
    await this.publisher.setLocalDescription(await this.publisher.createOffer());
    this.signal.send('offer', new SessionDescription({ type: 'offer', sdp: this.publisher.localDescription.sdp, id: 1 }));
    const answer = await this.signal.next('answer');
    await this.publisher.setRemoteDescription({ type: 'answer', sdp: answer.sdp });
    await new Promise((resolve) => {
      if (this.publisher.connectionState === 'connected') resolve();
      this.publisher.connectionStateChange.subscribe((s) => s === 'connected' && resolve());
    });
    return this;
  }

  // Applies what the server sent since the last look: subscriber offers and candidates.
  drain() {
    while (this.signal.messages.length) {
      const m = this.signal.messages.shift();
      if (m.case === 'offer') this.answerOffer(m.value);
      else if (m.case === 'trickle') {
        const pc = m.value.target === SignalTarget.SUBSCRIBER ? this.subscriber : this.publisher;
        pc.addIceCandidate(JSON.parse(m.value.candidateInit)).catch(() => {});
      }
    }
  }

  answerOffer(offer) {
    this.negotiation = (this.negotiation ?? Promise.resolve()).then(async () => {
      await this.subscriber.setRemoteDescription({ type: 'offer', sdp: offer.sdp });
      await this.subscriber.setLocalDescription(await this.subscriber.createAnswer());
      this.signal.send('answer', new SessionDescription({ type: 'answer', sdp: this.subscriber.localDescription.sdp, id: offer.id }));
    }).catch(() => {});
  }

  // One 20 ms frame; `timed` ones carry their send time.
  sendFrame(timed = false) {
    const payload = Buffer.alloc(payloadBytes, 0x55);
    if (timed) {
      payload.writeUInt32BE(magic, 0);
      payload.writeDoubleBE(wallMs(), 4);
    }
    this.sent++;
    this.seq = (this.seq + 1) & 0xffff;
    this.timestamp = (this.timestamp + 960) >>> 0;
    const header = new RtpHeader({ payloadType: 111, sequenceNumber: this.seq, timestamp: this.timestamp, marker: false });
    this.sender.sendRtp(new RtpPacket(header, payload)).catch(() => {});
  }

  arrived(rtp) {
    this.received++;
    const p = rtp.payload;
    if (p.length >= 12 && p.readUInt32BE(0) === magic) this.latencies.push(wallMs() - p.readDoubleBE(4));
  }

  async leave() {
    await this.signal.close();
    await this.publisher.close();
    await this.subscriber.close();
  }
}
