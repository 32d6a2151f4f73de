import { networkInterfaces } from 'node:os';

const defaults = {
  port: 7880,
  host: '127.0.0.1',
  rtcAddress: '',
  webhook: '',
  pingInterval: 5,
  pingTimeout: 15,
  maxMessageBytes: 1024 * 1024,
  roomPattern: '',
  stdinLifeline: false,
  quiet: false,
  debug: false,
};

// The first IPv4 address of an interface that is up and not loopback: libwebrtc drops
// loopback candidates, so media must use a real interface even on one machine.
export function firstInterfaceAddress() {
  for (const addresses of Object.values(networkInterfaces())) {
    for (const a of addresses ?? []) {
      if (a.family === 'IPv4' && !a.internal) return a.address;
    }
  }
  return '';
}

function positiveNumber(name, text) {
  const value = Number(text);
  if (!Number.isFinite(value) || value <= 0) throw new Error(`--${name} needs a positive number`);
  return value;
}

// The join reply carries ping settings as whole seconds.
function wholeSeconds(name, text) {
  const value = positiveNumber(name, text);
  if (!Number.isInteger(value)) throw new Error(`--${name} needs whole seconds`);
  return value;
}

// Key and secret come from the environment (MIRVANE_MEDIA_KEY, MIRVANE_MEDIA_SECRET) so that
// the secret never shows in a process list.
export function parseOptions(argv, env = process.env) {
  const options = { ...defaults };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const eq = arg.indexOf('=');
    const name = arg.startsWith('--') ? arg.slice(2, eq > 0 ? eq : undefined) : '';
    const value = () => (eq > 0 ? arg.slice(eq + 1) : argv[++i]);
    switch (name) {
      case 'port': {
        const port = Number(value());
        if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error('--port needs a number from 0 to 65535');
        options.port = port;
        break;
      }
      case 'host': options.host = value(); break;
      case 'rtc-address': options.rtcAddress = value(); break;
      case 'webhook': options.webhook = value(); break;
      case 'ping-interval': options.pingInterval = wholeSeconds(name, value()); break;
      case 'ping-timeout': options.pingTimeout = wholeSeconds(name, value()); break;
      case 'max-message-bytes': options.maxMessageBytes = positiveNumber(name, value()); break;
      case 'room-pattern': options.roomPattern = value(); new RegExp(options.roomPattern); break;
      case 'stdin-lifeline': options.stdinLifeline = true; break;
      case 'quiet': options.quiet = true; break;
      case 'debug': options.debug = true; break;
      default: throw new Error(`unknown option ${arg}`);
    }
  }
  options.apiKey = env.MIRVANE_MEDIA_KEY ?? '';
  options.apiSecret = env.MIRVANE_MEDIA_SECRET ?? '';
  if (!options.apiKey || options.apiSecret.length < 32)
    throw new Error('MIRVANE_MEDIA_KEY and MIRVANE_MEDIA_SECRET (32 characters or more) must be set');
  if (!options.rtcAddress) options.rtcAddress = firstInterfaceAddress();
  if (!options.rtcAddress) throw new Error('no non-loopback IPv4 interface for media; pass --rtc-address');
  if (options.pingTimeout <= options.pingInterval) throw new Error('--ping-timeout must be longer than --ping-interval');
  return options;
}
