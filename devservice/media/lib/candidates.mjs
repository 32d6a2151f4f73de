// A local candidate as the JSON text clients expect in a trickle: every member present.
export function candidateJson(candidate) {
  if (!candidate) return null;
  const init = typeof candidate.toJSON === 'function' ? candidate.toJSON() : candidate;
  if (typeof init.candidate !== 'string' || init.candidate === '') return null;
  return JSON.stringify({
    candidate: init.candidate,
    sdpMid: typeof init.sdpMid === 'string' ? init.sdpMid : '0',
    sdpMLineIndex: Number.isInteger(init.sdpMLineIndex) ? init.sdpMLineIndex : 0,
  });
}

// A remote candidate from a trickle, or null when the text is not a usable candidate.
export function parseCandidate(text) {
  let init;
  try {
    init = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof init?.candidate !== 'string') return null;
  return {
    candidate: init.candidate,
    sdpMid: typeof init.sdpMid === 'string' ? init.sdpMid : undefined,
    sdpMLineIndex: Number.isInteger(init.sdpMLineIndex) ? init.sdpMLineIndex : undefined,
  };
}
