import { JoinResponse, ServerInfo, ServerInfo_Edition, ClientConfiguration, ClientConfigSetting, DisconnectReason, LeaveRequest, LeaveRequest_Action } from '@livekit/protocol';
import { Room } from './room.mjs';
import { Participant } from './participant.mjs';
import { SignalSocket } from './signal-socket.mjs';
import { log } from './log.mjs';

export const protocolVersion = 16;
export const serverVersion = '1.9.0';

// All rooms of the server, created by their first participant and closed with their last.
export class Rooms {
  constructor(options, webhooks) {
    this.options = options;
    this.webhooks = webhooks;
    this.rooms = new Map(); // name -> Room
    this.hooks = {
      joined: (room, p) => webhooks.send('participant_joined', room, p),
      left: (room, p) => webhooks.send('participant_left', room, p),
      closed: (room) => {
        if (this.rooms.get(room.name) === room) this.rooms.delete(room.name);
        webhooks.send('room_finished', room);
      },
    };
    this.expiry = setInterval(() => {
      const now = Date.now();
      for (const room of [...this.rooms.values()]) room.expire(now, options.pingTimeout * 1000);
    }, 500);
  }

  room(name) {
    let room = this.rooms.get(name);
    if (!room) {
      room = new Room(name, this.hooks);
      this.rooms.set(name, room);
      log(`room ${name} opened`);
      this.webhooks.send('room_started', room);
    }
    return room;
  }

  // A verified join over a fresh socket. A participant with the same identity is replaced,
  // as the old connection of a client that came back.
  join(grant, ws, query) {
    const previous = this.rooms.get(grant.room)?.byIdentity(grant.identity);
    if (previous) {
      log(`${previous.sid} replaced by a new connection of the same identity`);
      previous.dismiss(DisconnectReason.DUPLICATE_IDENTITY);
      previous.room.remove(previous, DisconnectReason.DUPLICATE_IDENTITY, { silent: true });
    }
    const room = this.room(grant.room);
    const socket = new SignalSocket(ws, grant.identity);
    const participant = new Participant(room, grant, socket, {
      autoSubscribe: query.get('auto_subscribe') !== '0' && query.get('auto_subscribe') !== 'false',
      options: this.options,
    });
    const others = [...room.participants.values()].map((p) => p.info());
    room.add(participant);
    socket.send('join', new JoinResponse({
      room: room.info(),
      participant: participant.info(),
      otherParticipants: others,
      serverVersion,
      subscriberPrimary: false,
      fastPublish: false,
      pingInterval: this.options.pingInterval,
      pingTimeout: this.options.pingTimeout,
      serverInfo: new ServerInfo({ edition: ServerInfo_Edition.Standard, version: serverVersion, protocol: protocolVersion, nodeId: 'mirvane-media' }),
      clientConfiguration: new ClientConfiguration({ resumeConnection: ClientConfigSetting.DISABLED }),
    }));
    room.participantChanged(participant);
    room.welcome(participant);
    ws.on('message', (data, isBinary) => {
      const request = SignalSocket.decode(data, isBinary);
      if (request) participant.receive(request);
      else socket.rejected++;
    });
    // A dropped socket without leave keeps the participant until the ping timeout, as
    // a client may come back; a clean leave removed it already.
    ws.on('close', () => log(`socket of ${participant.sid} closed`));
    return participant;
  }

  // A client that lost its socket tries to resume; this server only offers full rejoins.
  refuseResume(ws) {
    const socket = new SignalSocket(ws, 'resume');
    socket.send('leave', new LeaveRequest({ canReconnect: true, action: LeaveRequest_Action.RECONNECT, reason: DisconnectReason.STATE_MISMATCH }));
    socket.close(1000, 'rejoin');
  }

  // Shutting down: everyone is told to go before their rooms close.
  close() {
    clearInterval(this.expiry);
    for (const room of [...this.rooms.values()]) {
      for (const p of room.participants.values()) p.dismiss(DisconnectReason.SERVER_SHUTDOWN);
      room.close();
    }
  }
}
