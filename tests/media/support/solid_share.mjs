// A solid-colour screen share for LiveKit participants of the tests: VP8 without simulcast,
// one frame every 66 ms. Returns { publication, stop } (stop ends the frames only).
import {
  LocalVideoTrack, TrackPublishOptions, TrackSource, VideoBufferType, VideoCodec, VideoFrame, VideoSource,
} from '@livekit/rtc-node';

export async function publishSolidShare(room, width, height, rgb) {
  const source = new VideoSource(width, height);
  const track = LocalVideoTrack.createVideoTrack('screen', source);
  const options = new TrackPublishOptions();
  options.source = TrackSource.SOURCE_SCREENSHARE;
  options.simulcast = false;
  options.videoCodec = VideoCodec.VP8;
  const publication = await room.localParticipant.publishTrack(track, options);
  const rgba = new Uint8Array(width * height * 4);
  for (let i = 0; i < rgba.length; i += 4) rgba.set([rgb[0], rgb[1], rgb[2], 255], i);
  const pump = setInterval(() => source.captureFrame(new VideoFrame(rgba, width, height, VideoBufferType.RGBA)), 66);
  return { publication, stop: () => clearInterval(pump) };
}
