import { TokenVerifier } from 'livekit-server-sdk';

export class TokenError extends Error {}

// Checks a join token and returns what the room needs of it. Throws TokenError with the
// text a client is shown on refusal.
export async function verifyJoinToken(verifier, token) {
  if (!token) throw new TokenError('no access token');
  let claims;
  try {
    claims = await verifier.verify(token);
  } catch (error) {
    const expired = error?.code === 'ERR_JWT_EXPIRED';
    throw new TokenError(expired ? 'access token expired' : 'invalid access token');
  }
  const grant = claims.video ?? {};
  if (!grant.roomJoin) throw new TokenError('token has no room join grant');
  if (typeof grant.room !== 'string' || grant.room === '') throw new TokenError('token names no room');
  if (typeof claims.sub !== 'string' || claims.sub === '') throw new TokenError('token names no identity');
  return {
    identity: claims.sub,
    name: typeof claims.name === 'string' ? claims.name : '',
    metadata: typeof claims.metadata === 'string' ? claims.metadata : '',
    room: grant.room,
    canPublish: grant.canPublish !== false,
    canSubscribe: grant.canSubscribe !== false,
    canPublishData: grant.canPublishData !== false,
    canPublishSources: Array.isArray(grant.canPublishSources) ? grant.canPublishSources : [],
  };
}

export function tokenVerifier(options) {
  return new TokenVerifier(options.apiKey, options.apiSecret);
}

// The token arrives as "Authorization: Bearer ..." on the upgrade, or as access_token in the query.
export function tokenOf(request, url) {
  const header = request.headers.authorization ?? '';
  const match = /^Bearer\s+(\S+)$/i.exec(header);
  if (match) return match[1];
  return url.searchParams.get('access_token') ?? '';
}
