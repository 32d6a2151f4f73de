import { RTCRtpCodecParameters, useSdesMid, useSdesRTPStreamId, useRepairedRtpStreamId, useAudioLevelIndication, useTransportWideCC, useAbsSendTime } from 'werift';

// Codecs and header extensions of both peer connections. Audio is plain Opus (no RED, so
// what arrives can be forwarded as it is); video is VP8 or H.264, each with PLI feedback
// so keyframes can be asked for.
// Transport-wide congestion feedback only for published video: the encoder sizes the screen
// share from it; for audio and towards subscribers it would only cost time per packet.
const twcc = (on) => (on ? [{ type: 'transport-cc' }] : []);
const opus = () => new RTCRtpCodecParameters({
  mimeType: 'audio/opus', clockRate: 48000, channels: 2, payloadType: 111,
  parameters: 'minptime=10;useinbandfec=1',
});
const videoFeedback = (publisher) => [
  { type: 'nack' }, { type: 'nack', parameter: 'pli' }, { type: 'ccm', parameter: 'fir' }, ...twcc(publisher),
];
const vp8 = (publisher = false) => new RTCRtpCodecParameters({
  mimeType: 'video/VP8', clockRate: 90000, payloadType: 96, rtcpFeedback: videoFeedback(publisher),
});
const h264 = (publisher = false) => new RTCRtpCodecParameters({
  mimeType: 'video/H264', clockRate: 90000, payloadType: 102, rtcpFeedback: videoFeedback(publisher),
  parameters: 'level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f',
});

// role: 'publisher' (the client sends, we answer) or 'subscriber' (we send and offer).
export function peerConfig(options, role) {
  const publisher = role === 'publisher';
  return {
    codecs: { audio: [opus()], video: [vp8(publisher), h264(publisher)] },
    headerExtensions: publisher
      // Stream ids tell simulcast layers apart; without them their packets would mix.
      ? { audio: [useSdesMid(), useAudioLevelIndication()], video: [useSdesMid(), useSdesRTPStreamId(), useRepairedRtpStreamId(), useTransportWideCC()] }
      : { audio: [useSdesMid()], video: [useSdesMid(), useAbsSendTime()] },
    iceInterfaceAddresses: { udp4: options.rtcAddress },
    iceUseIpv6: false,
    iceUseTcp: false,
    bundlePolicy: 'max-bundle',
  };
}

export function codecLike(mimeType) {
  const lower = mimeType.toLowerCase();
  if (lower === 'audio/opus') return opus();
  if (lower === 'video/vp8') return vp8();
  if (lower === 'video/h264') return h264();
  return undefined;
}
