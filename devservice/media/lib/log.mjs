// One line per event on stderr; never tokens or message bodies.
let quiet = false;

export function setQuiet(value) {
  quiet = value;
}

export function log(...parts) {
  if (!quiet) process.stderr.write(`[media] ${parts.join(' ')}\n`);
}

export function warn(...parts) {
  process.stderr.write(`[media] warning: ${parts.join(' ')}\n`);
}
