// Voice rooms end to end with the official LiveKit Node SDK as participants.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { ConnectionQuality, RoomEvent, VideoSource, LocalVideoTrack, VideoFrame, VideoBufferType, VideoStream, TrackPublishOptions, TrackSource, VideoCodec, dispose } from '@livekit/rtc-node';
import { startMediaServer } from './support/media-server.mjs';
import { joined, setTrackMuted } from './support/participants.mjs';
import { publishTone as startTone, rms, dominantFrequency, waitFor } from './support/tones.mjs';

const server = await startMediaServer(['--quiet']);
after(async () => {
  await server.stop();
  await dispose();
});

// Generous waits: these participants encode and decode in real time, and a busy machine
// slows them down; a fault shows as a wait that never ends, not as a slow one.
const eventWait = 15000;

// Waits until `who` has had a second of audio from `from` and its last 400 ms carry `frequency`.
async function hearsTone(who, from, frequency) {
  await waitFor(() => who.heard.get(from)?.received > 48000, 30000, `${who.identity} hearing ${from}`);
  await waitFor(() => {
    const samples = who.heard.get(from).recent(400);
    return rms(samples) > 1500 && Math.abs(dominantFrequency(samples) - frequency) <= 10;
  }, eventWait, `${who.identity} hearing ${frequency} Hz from ${from}`);
}

async function hearsSilence(who, from) {
  await waitFor(() => rms(who.heard.get(from).recent(300)) < 200, eventWait, `${who.identity} hearing silence from ${from}`);
}

// A tone that stops when the test ends.
async function publishTone(t, room, frequency) {
  const tone = await startTone(room, frequency);
  t.after(() => tone.stop());
  return tone;
}

for (const order of ['publish before the other joins', 'join both, then publish']) {
  test(`two participants hear each other's tones (${order})`, async (t) => {
    const room = `pair-${order.length}`;
    const a = await joined(t, server, 'alice', room);
    let b;
    if (order.startsWith('publish')) {
      await publishTone(t, a.room, 440);
      b = await joined(t, server, 'bob', room);
      await publishTone(t, b.room, 660);
    } else {
      b = await joined(t, server, 'bob', room);
      await publishTone(t, b.room, 660);
      await publishTone(t, a.room, 440);
    }
    await hearsTone(b, 'alice', 440);
    await hearsTone(a, 'bob', 660);
    await waitFor(() => a.saw(RoomEvent.ConnectionQualityChanged, (q, p) => p.identity === 'alice' && q === ConnectionQuality.QUALITY_EXCELLENT),
      eventWait, 'own connection quality');
  });
}

test('four participants each hear the three others', async (t) => {
  const frequencies = { p1: 300, p2: 500, p3: 700, p4: 900 };
  const people = [];
  for (const [identity, frequency] of Object.entries(frequencies)) {
    const p = await joined(t, server, identity, 'four');
    await publishTone(t, p.room, frequency);
    people.push(p);
  }
  for (const listener of people)
    for (const [identity, frequency] of Object.entries(frequencies))
      if (identity !== listener.identity) await hearsTone(listener, identity, frequency);
});

test('mute stops the tone and unmute brings it back; speakers follow', async (t) => {
  const a = await joined(t, server, 'alice', 'mute');
  const b = await joined(t, server, 'bob', 'mute');
  const tone = await publishTone(t, a.room, 440);
  await hearsTone(b, 'alice', 440);
  await waitFor(() => b.saw(RoomEvent.ActiveSpeakersChanged, (speakers) => speakers.some((s) => s.identity === 'alice')), eventWait, 'alice speaking');

  setTrackMuted(tone.track, true);
  await waitFor(() => b.saw(RoomEvent.TrackMuted, (pub, p) => p.identity === 'alice'), eventWait, 'muted event');
  await hearsSilence(b, 'alice');
  await waitFor(() => b.saw(RoomEvent.ActiveSpeakersChanged, (speakers) => speakers.length === 0), eventWait, 'no speakers');

  setTrackMuted(tone.track, false);
  await waitFor(() => b.saw(RoomEvent.TrackUnmuted, (pub, p) => p.identity === 'alice'), eventWait, 'unmuted event');
  await hearsTone(b, 'alice', 440);
});

test('data packets reach the others, named by the server', async (t) => {
  const a = await joined(t, server, 'alice', 'data');
  const b = await joined(t, server, 'bob', 'data');
  const c = await joined(t, server, 'carol', 'data');
  await a.room.localParticipant.publishData(new TextEncoder().encode('hello'), { reliable: true, topic: 'chat' });
  for (const receiver of [b, c])
    await waitFor(() => receiver.saw(RoomEvent.DataReceived, (payload, p, kind, topic) =>
      new TextDecoder().decode(payload) === 'hello' && p?.identity === 'alice' && topic === 'chat'), eventWait, `${receiver.identity} receiving data`);
  assert.ok(!a.saw(RoomEvent.DataReceived), 'the sender does not get its own packet');
});

test('leaving gives the others unsubscribed and disconnected events', async (t) => {
  const a = await joined(t, server, 'alice', 'leave');
  const b = await joined(t, server, 'bob', 'leave');
  const tone = await publishTone(t, b.room, 660);
  await hearsTone(a, 'bob', 660);
  await tone.stop();
  await b.leave();
  await waitFor(() => a.saw(RoomEvent.TrackUnsubscribed, (track, pub, p) => p.identity === 'bob'), eventWait, 'unsubscribed');
  await waitFor(() => a.saw(RoomEvent.ParticipantDisconnected, (p) => p.identity === 'bob'), eventWait, 'disconnected');
  assert.equal(a.room.remoteParticipants.size, 0);
});

// Sent in one layer, or in simulcast layers (the full-size one is forwarded).
for (const [simulcast, width, height] of [[false, 640, 360], [true, 1280, 720]]) {
  test(`a screen share arrives at its full size and goes with unpublish (simulcast ${simulcast})`, async (t) => {
    const a = await joined(t, server, 'alice', `screen-${simulcast}`);
    const b = await joined(t, server, 'bob', `screen-${simulcast}`);
    const source = new VideoSource(width, height);
    const track = LocalVideoTrack.createVideoTrack('screen', source);
    const options = new TrackPublishOptions();
    options.source = TrackSource.SOURCE_SCREENSHARE;
    options.simulcast = simulcast;
    options.videoCodec = VideoCodec.VP8;
    const publication = await a.room.localParticipant.publishTrack(track, options);
    const rgba = new Uint8Array(width * height * 4);
    let frameNo = 0;
    const pump = setInterval(() => {
      for (let i = 0; i < rgba.length; i += 4) {
        rgba[i] = (i / 4 + frameNo * 7) % 256;
        rgba[i + 1] = 128;
        rgba[i + 2] = (frameNo * 13) % 256;
        rgba[i + 3] = 255;
      }
      frameNo++;
      source.captureFrame(new VideoFrame(rgba, width, height, VideoBufferType.RGBA));
    }, 66);
    try {
      const remote = await waitFor(() => b.videoTracks.get('alice'), eventWait, 'video subscription');
      const reader = new VideoStream(remote).getReader();
      const first = await Promise.race([
        reader.read(),
        new Promise((_, reject) => setTimeout(() => reject(new Error('no video frame')), eventWait)),
      ]);
      assert.equal(first.value.frame.width, width);
      assert.equal(first.value.frame.height, height);
      reader.releaseLock();

      await a.room.localParticipant.unpublishTrack(publication.sid);
      await waitFor(() => b.saw(RoomEvent.TrackUnpublished, (pub, p) => p.identity === 'alice'), eventWait, 'unpublished');
      await waitFor(() => b.saw(RoomEvent.TrackUnsubscribed, (t, pub, p) => p.identity === 'alice'), eventWait, 'unsubscribed');
    } finally {
      clearInterval(pump);
    }
  });
}
