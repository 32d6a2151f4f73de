import { startsKeyframe } from './keyframes.mjs';
import { DirectRtpSender } from './direct-rtp-sender.mjs';

const keyframeRequestGapMs = 300;

// One track a participant publishes, fanned out to every subscriber's sender. Keeps the
// numbers the room reports on: audio level (speakers) and arrival gaps (quality).
export class PublishedTrack {
  constructor(owner, info, cid) {
    this.owner = owner;
    this.info = info; // TrackInfo, sent to everyone in participant updates
    this.cid = cid;
    this.live = false; // media has arrived from the publisher
    this.receiver = null;
    this.mediaSsrc = 0;
    this.unsubscribe = null;
    this.downstreams = new Map(); // subscriber participant sid -> { sender, direct, waitingForKeyframe, paused }
    this.lastKeyframeRequest = 0;
    // Window counters, read and reset by the room's timers.
    this.levelSum = 0;
    this.levelCount = 0;
    this.expected = 0;
    this.received = 0;
    this.lastSeq = -1;
    this.lastPacketAt = 0;
  }

  get kind() {
    return this.info.type === 0 ? 'audio' : 'video';
  }

  // Called once the publisher connection delivers the track.
  // Called again when a better simulcast layer shows up: subscribers then restart from
  // its next keyframe with continuous numbering.
  attach(track, receiver, mimeType) {
    this.unsubscribe?.();
    for (const down of this.downstreams.values()) {
      down.waitingForKeyframe = this.kind === 'video';
      if (this.live) down.sender.replaceRTP({ sequenceNumber: 0, timestamp: 0 });
    }
    this.receiver = receiver;
    this.mediaSsrc = track.ssrc ?? 0;
    this.info.mimeType = mimeType;
    this.live = true;
    const { unSubscribe } = track.onReceiveRtp.subscribe((rtp, extensions) => this.forward(rtp, extensions));
    this.unsubscribe = unSubscribe;
  }

  forward(rtp, extensions) {
    const now = Date.now();
    this.lastPacketAt = now;
    if (rtp.header.ssrc) this.mediaSsrc = rtp.header.ssrc;
    this.countArrival(rtp.header.sequenceNumber);
    const level = extensions?.['urn:ietf:params:rtp-hdrext:ssrc-audio-level'];
    if (level && typeof level.level === 'number') {
      this.levelSum += level.level;
      this.levelCount++;
    }
    // The publisher's extension ids mean nothing on the subscriber connections.
    rtp.header.extensions = [];
    let keyframe = null;
    for (const down of this.downstreams.values()) {
      if (down.paused) continue;
      if (down.waitingForKeyframe) {
        if (!down.sender.canSendRtp()) continue;
        keyframe ??= startsKeyframe(this.info.mimeType, rtp.payload);
        if (!keyframe) {
          this.requestKeyframe(now);
          continue;
        }
        down.waitingForKeyframe = false;
      }
      down.direct.send(rtp);
    }
  }

  countArrival(seq) {
    this.received++;
    if (this.lastSeq < 0) {
      this.expected++;
    } else {
      const gap = (seq - this.lastSeq + 0x10000) & 0xffff;
      if (gap === 0 || gap > 0x8000) return; // duplicate or late
      this.expected += gap;
    }
    this.lastSeq = seq;
  }

  addDownstream(subscriberSid, sender) {
    const down = { sender, direct: new DirectRtpSender(sender), waitingForKeyframe: this.kind === 'video', paused: false };
    this.downstreams.set(subscriberSid, down);
    const off = sender.onPictureLossIndication.subscribe(() => this.requestKeyframe(Date.now()));
    down.dispose = () => off.unSubscribe();
    if (this.kind === 'video') this.requestKeyframe(Date.now(), true);
    return down;
  }

  removeDownstream(subscriberSid) {
    const down = this.downstreams.get(subscriberSid);
    if (!down) return null;
    down.dispose?.();
    this.downstreams.delete(subscriberSid);
    return down;
  }

  setPaused(subscriberSid, paused) {
    const down = this.downstreams.get(subscriberSid);
    if (!down || down.paused === paused) return;
    down.paused = paused;
    if (!paused && this.kind === 'video') {
      down.waitingForKeyframe = true;
      this.requestKeyframe(Date.now(), true);
    }
  }

  requestKeyframe(now, force = false) {
    if (this.kind !== 'video' || !this.receiver || !this.mediaSsrc) return;
    if (!force && now - this.lastKeyframeRequest < keyframeRequestGapMs) return;
    this.lastKeyframeRequest = now;
    this.receiver.sendRtcpPLI(this.mediaSsrc).catch(() => {});
  }

  // Mean audio level of the window in -dBov (0 loudest, 127 silence), or null without data.
  takeLevel() {
    const mean = this.levelCount ? this.levelSum / this.levelCount : null;
    this.levelSum = 0;
    this.levelCount = 0;
    return mean;
  }

  // Fraction lost in the window, or null when nothing was expected.
  takeLoss() {
    const { expected, received } = this;
    this.expected = 0;
    this.received = 0;
    if (expected === 0) return null;
    return Math.max(0, (expected - received) / expected);
  }

  close() {
    this.unsubscribe?.();
    for (const sid of [...this.downstreams.keys()]) this.removeDownstream(sid);
    this.live = false;
  }
}
