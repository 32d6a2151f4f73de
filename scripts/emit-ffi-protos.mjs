// Writes the media library's message definitions as one .proto file, from the pinned
// @livekit/rtc-ffi-bindings package (its protobuf-es runtime types), keeping only the
// requests, responses and events the client sends or reads and what they reach. Field
// numbers are the library's, so anything left out is skipped as an unknown field.
//   node scripts/emit-ffi-protos.mjs OUT.proto
import { createRequire } from 'node:module';
import { writeFileSync } from 'node:fs';

const require = createRequire(import.meta.url);
const load = (name) => require(`@livekit/rtc-ffi-bindings/proto/${name}_pb.js`);
const ffi = load('ffi');
const room = load('room');

const used = {
  'livekit.proto.FfiRequest': [
    'connect', 'disconnect', 'publish_track', 'unpublish_track', 'create_audio_track', 'local_track_mute',
    'new_audio_stream', 'new_audio_source', 'capture_audio_frame', 'clear_audio_buffer',
    'new_apm', 'apm_process_stream', 'apm_process_reverse_stream', 'apm_set_stream_delay', 'ready_for_room_event',
    'new_video_source', 'create_video_track', 'capture_video_frame', 'new_video_stream'],
  'livekit.proto.FfiEvent': [
    'room_event', 'audio_stream_event', 'connect', 'disconnect', 'publish_track', 'unpublish_track',
    'capture_audio_frame', 'video_stream_event', 'panic'],
  'livekit.proto.RoomEvent': [
    'room_handle', 'participant_connected', 'participant_disconnected', 'local_track_published',
    'local_track_unpublished', 'track_published', 'track_unpublished', 'track_subscribed', 'track_unsubscribed',
    'track_muted', 'track_unmuted', 'active_speakers_changed', 'connection_quality_changed',
    'connection_state_changed', 'disconnected', 'reconnecting', 'reconnected', 'eos'],
};
used['livekit.proto.FfiResponse'] = used['livekit.proto.FfiRequest'];

const scalarNames = { 1: 'double', 2: 'float', 3: 'int64', 4: 'uint64', 5: 'int32', 6: 'fixed64', 7: 'fixed32',
  8: 'bool', 9: 'string', 12: 'bytes', 13: 'uint32', 15: 'sfixed32', 16: 'sfixed64', 17: 'sint32', 18: 'sint64' };

const messages = new Map(); // typeName -> runtime type
const enums = new Map(); // typeName -> enum type
const keptFields = (type) => {
  const only = used[type.typeName];
  return type.fields.list().filter((f) => !only || only.includes(f.name));
};
const visit = (type) => {
  if (messages.has(type.typeName)) return;
  messages.set(type.typeName, type);
  for (const f of keptFields(type)) {
    for (const t of f.kind === 'map' ? [f.V] : [f]) {
      if (t.kind === 'message') visit(t.T);
      if (t.kind === 'enum') enums.set(t.T.typeName, t.T);
    }
  }
};
visit(ffi.FfiRequest);
visit(ffi.FfiResponse);
visit(ffi.FfiEvent);

const typeRef = (f) => {
  if (f.kind === 'scalar') return scalarNames[f.T];
  return `.${f.T.typeName}`;
};
const defaultOf = (f) => {
  if (f.default === undefined) return '';
  if (f.kind === 'enum') return ` [default = ${f.T.findNumber(f.default)?.name ?? f.default}]`;
  if (typeof f.default === 'string') return ` [default = ${JSON.stringify(f.default)}]`;
  return ` [default = ${String(f.default)}]`;
};
const fieldLine = (f, indent) => {
  if (f.kind === 'map') {
    const value = f.V.kind === 'scalar' ? scalarNames[f.V.T] : `.${f.V.T.typeName}`;
    return `${indent}map<${scalarNames[f.K]}, ${value}> ${f.name} = ${f.no};`;
  }
  const label = f.oneof ? '' : f.repeated ? 'repeated ' : f.req ? 'required ' : 'optional ';
  const packed = f.repeated && f.packed ? ' [packed = true]' : '';
  return `${indent}${label}${typeRef(f)} ${f.name} = ${f.no}${packed}${f.repeated ? '' : defaultOf(f)};`;
};

// Nested types are written inside their parent, as the library declares them.
const children = new Map();
const all = [...messages.keys(), ...enums.keys()];
const parentOf = (name) => {
  const parent = name.slice(0, name.lastIndexOf('.'));
  return messages.has(parent) ? parent : null;
};
for (const name of all) {
  const parent = parentOf(name);
  if (!children.has(parent)) children.set(parent, []);
  children.get(parent).push(name);
}
const emitEnum = (type, indent) => {
  const lines = [`${indent}enum ${type.typeName.split('.').pop()} {`];
  for (const v of type.values) lines.push(`${indent}  ${v.name} = ${v.no};`);
  lines.push(`${indent}}`);
  return lines;
};
const emitMessage = (type, indent) => {
  const lines = [`${indent}message ${type.typeName.split('.').pop()} {`];
  const inner = `${indent}  `;
  for (const name of (children.get(type.typeName) ?? []).sort()) {
    lines.push(...(messages.has(name) ? emitMessage(messages.get(name), inner) : emitEnum(enums.get(name), inner)));
  }
  const fields = keptFields(type);
  const oneofs = new Map();
  for (const f of fields) {
    if (!f.oneof) lines.push(fieldLine(f, inner));
    else {
      if (!oneofs.has(f.oneof.name)) oneofs.set(f.oneof.name, []);
      oneofs.get(f.oneof.name).push(f);
    }
  }
  for (const [name, list] of oneofs) {
    lines.push(`${inner}oneof ${name} {`);
    for (const f of list) lines.push(fieldLine(f, `${inner}  `));
    lines.push(`${inner}}`);
  }
  lines.push(`${indent}}`);
  return lines;
};

const out = ['// Generated by scripts/emit-ffi-protos.mjs; do not edit.', 'syntax = "proto2";',
  'package livekit.proto;', 'option optimize_for = LITE_RUNTIME;', ''];
for (const name of (children.get(null) ?? []).sort()) {
  out.push(...(messages.has(name) ? emitMessage(messages.get(name), '') : emitEnum(enums.get(name), '')), '');
}
writeFileSync(process.argv[2], out.join('\n'));
console.log(`${messages.size} messages, ${enums.size} enums`);
