// Voice rooms end to end with the official LiveKit Node SDK as participants.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { ConnectionQuality, RoomEvent, VideoSource, LocalVideoTrack, VideoFrame, VideoBufferType, VideoStream, TrackPublishOptions, TrackSource, VideoCodec, dispose } from '@livekit/rtc-node';
import { startMediaServer } from './support/media-server.mjs';
import { TestParticipant, setTrackMuted } from './support/participants.mjs';
import { publishTone, rms, dominantFrequency, waitFor } from './support/tones.mjs';

const server = await startMediaServer(['--quiet']);
after(async () => {
  await server.stop();
  await dispose();
});

// Waits until `listener` has had a second of audio and its last half second carries `frequency`.
async function hearsTone(who, from, frequency) {
  await waitFor(() => who.heard.get(from)?.received > 48000, 15000, `${who.identity} hearing ${from}`);
  await waitFor(() => {
    const samples = who.heard.get(from).recent(400);
    return rms(samples) > 1500 && Math.abs(dominantFrequency(samples) - frequency) <= 10;
  }, 5000, `${who.identity} hearing ${frequency} Hz from ${from}`);
}

async function hearsSilence(who, from) {
  await waitFor(() => rms(who.heard.get(from).recent(300)) < 200, 5000, `${who.identity} hearing silence from ${from}`);
}

async function leaveAll(people, tones) {
  for (const t of tones) await t.stop();
  for (const p of people) await p.leave();
}

for (const order of ['publish before the other joins', 'join both, then publish']) {
  test(`two participants hear each other's tones (${order})`, async () => {
    const a = new TestParticipant('alice');
    const b = new TestParticipant('bob');
    const room = `pair-${order.length}`;
    const tones = [];
    await a.join(server, room);
    if (order.startsWith('publish')) {
      tones.push(await publishTone(a.room, 440));
      await b.join(server, room);
      tones.push(await publishTone(b.room, 660));
    } else {
      await b.join(server, room);
      tones.push(await publishTone(b.room, 660));
      tones.push(await publishTone(a.room, 440));
    }
    await hearsTone(b, 'alice', 440);
    await hearsTone(a, 'bob', 660);
    await waitFor(() => a.saw(RoomEvent.ConnectionQualityChanged, (q, p) => p.identity === 'alice' && q === ConnectionQuality.QUALITY_EXCELLENT),
      5000, 'own connection quality');
    await leaveAll([a, b], tones);
  });
}

test('four participants each hear the three others', async () => {
  const frequencies = { p1: 300, p2: 500, p3: 700, p4: 900 };
  const people = [];
  const tones = [];
  for (const [identity, frequency] of Object.entries(frequencies)) {
    const p = await new TestParticipant(identity).join(server, 'four');
    tones.push(await publishTone(p.room, frequency));
    people.push(p);
  }
  for (const listener of people)
    for (const [identity, frequency] of Object.entries(frequencies))
      if (identity !== listener.identity) await hearsTone(listener, identity, frequency);
  await leaveAll(people, tones);
});

test('mute stops the tone and unmute brings it back; speakers follow', async () => {
  const a = await new TestParticipant('alice').join(server, 'mute');
  const b = await new TestParticipant('bob').join(server, 'mute');
  const tone = await publishTone(a.room, 440);
  await hearsTone(b, 'alice', 440);
  await waitFor(() => b.saw(RoomEvent.ActiveSpeakersChanged, (speakers) => speakers.some((s) => s.identity === 'alice')), 5000, 'alice speaking');

  setTrackMuted(tone.track, true);
  await waitFor(() => b.saw(RoomEvent.TrackMuted, (pub, p) => p.identity === 'alice'), 5000, 'muted event');
  await hearsSilence(b, 'alice');
  await waitFor(() => b.saw(RoomEvent.ActiveSpeakersChanged, (speakers) => speakers.length === 0), 5000, 'no speakers');

  setTrackMuted(tone.track, false);
  await waitFor(() => b.saw(RoomEvent.TrackUnmuted, (pub, p) => p.identity === 'alice'), 5000, 'unmuted event');
  await hearsTone(b, 'alice', 440);
  await leaveAll([a, b], [tone]);
});

test('data packets reach the others, named by the server', async () => {
  const a = await new TestParticipant('alice').join(server, 'data');
  const b = await new TestParticipant('bob').join(server, 'data');
  const c = await new TestParticipant('carol').join(server, 'data');
  await a.room.localParticipant.publishData(new TextEncoder().encode('hello'), { reliable: true, topic: 'chat' });
  for (const receiver of [b, c])
    await waitFor(() => receiver.saw(RoomEvent.DataReceived, (payload, p, kind, topic) =>
      new TextDecoder().decode(payload) === 'hello' && p?.identity === 'alice' && topic === 'chat'), 10000, `${receiver.identity} receiving data`);
  assert.ok(!a.saw(RoomEvent.DataReceived), 'the sender does not get its own packet');
  await leaveAll([a, b, c], []);
});

test('leaving gives the others unsubscribed and disconnected events', async () => {
  const a = await new TestParticipant('alice').join(server, 'leave');
  const b = await new TestParticipant('bob').join(server, 'leave');
  const tone = await publishTone(b.room, 660);
  await hearsTone(a, 'bob', 660);
  await tone.stop();
  await b.leave();
  await waitFor(() => a.saw(RoomEvent.TrackUnsubscribed, (track, pub, p) => p.identity === 'bob'), 5000, 'unsubscribed');
  await waitFor(() => a.saw(RoomEvent.ParticipantDisconnected, (p) => p.identity === 'bob'), 5000, 'disconnected');
  assert.equal(a.room.remoteParticipants.size, 0);
  await a.leave();
});

test('a screen share arrives at its full size and goes with unpublish', async () => {
  const width = 640;
  const height = 360;
  const a = await new TestParticipant('alice').join(server, 'screen');
  const b = await new TestParticipant('bob').join(server, 'screen');
  const source = new VideoSource(width, height);
  const track = LocalVideoTrack.createVideoTrack('screen', source);
  const options = new TrackPublishOptions();
  options.source = TrackSource.SOURCE_SCREENSHARE;
  options.simulcast = false;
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
    const remote = await waitFor(() => b.videoTracks.get('alice'), 10000, 'video subscription');
    const reader = new VideoStream(remote).getReader();
    const first = await Promise.race([
      reader.read(),
      new Promise((_, reject) => setTimeout(() => reject(new Error('no video frame')), 10000)),
    ]);
    assert.equal(first.value.frame.width, width);
    assert.equal(first.value.frame.height, height);
    reader.releaseLock();

    await a.room.localParticipant.unpublishTrack(publication.sid);
    await waitFor(() => b.saw(RoomEvent.TrackUnpublished, (pub, p) => p.identity === 'alice'), 5000, 'unpublished');
    await waitFor(() => b.saw(RoomEvent.TrackUnsubscribed, (t, pub, p) => p.identity === 'alice'), 5000, 'unsubscribed');
  } finally {
    clearInterval(pump);
    await a.leave();
    await b.leave();
  }
});
