// Screen shares for LiveKit participants of the tests: VP8 without simulcast.
import {
  LocalVideoTrack, TrackPublishOptions, TrackSource, VideoBufferType, VideoCodec, VideoFrame, VideoSource,
} from '@livekit/rtc-node';

// Publishes a screen-share track fed by nothing yet. Returns { publication, source }.
export async function publishShareTrack(room, width, height) {
  const source = new VideoSource(width, height);
  const track = LocalVideoTrack.createVideoTrack('screen', source);
  const options = new TrackPublishOptions();
  options.source = TrackSource.SOURCE_SCREENSHARE;
  options.simulcast = false;
  options.videoCodec = VideoCodec.VP8;
  const publication = await room.localParticipant.publishTrack(track, options);
  return { publication, source };
}

// Feeds a source one solid-colour frame `fps` times a second; returns the interval.
export function pumpSolidFrames(source, width, height, rgb, fps = 15) {
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < rgba.length; i += 4) rgba.set([rgb[0], rgb[1], rgb[2], 255], i);
  return setInterval(() => source.captureFrame(new VideoFrame(rgba, width, height, VideoBufferType.RGBA)), 1000 / fps);
}

// A solid-colour share at 15 frames a second. Returns { publication, stop } (stop ends the
// frames only).
export async function publishSolidShare(room, width, height, rgb) {
  const { publication, source } = await publishShareTrack(room, width, height);
  const pump = pumpSolidFrames(source, width, height, rgb);
  return { publication, stop: () => clearInterval(pump) };
}
