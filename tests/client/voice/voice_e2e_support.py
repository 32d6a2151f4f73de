"""What the end-to-end voice tests share: the SDK participant (voice_e2e_peer.mjs), the
PulseAudio devices of a program, a profile of its own, and the development service with its
media server."""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../support"))
from atspi_program import SERVICE, is_showing, stop_process, walk, wait_for  # noqa: E402

SOURCE = os.path.normpath(os.path.join(HERE, "../../.."))


class Peer:
    """voice_e2e_peer.mjs: the SDK participant, the virtual microphones' voices and the
    sinks' recordings."""

    def __init__(self):
        self.process = subprocess.Popen(["node", os.path.join(HERE, "voice_e2e_peer.mjs")], cwd=SOURCE,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        start_new_session=True)

    def ask(self, cmd, **fields):
        self.process.stdin.write(json.dumps({"cmd": cmd, **fields}) + "\n")
        self.process.stdin.flush()
        for line in self.process.stdout:
            if line.startswith("@peer "):
                reply = json.loads(line[6:])
                assert "error" not in reply, f"{cmd}: {reply['error']}"
                return reply
        raise AssertionError(f"the peer ended during {cmd}")

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            stop_process(self.process)


def audio_libraries(program):
    """Which of the voice media module and Qt Multimedia the program has mapped."""
    with open(f"/proc/{program.process.pid}/maps") as maps:
        text = maps.read()
    return {name for name in ("libmirvane-voice-media", "libQt6Multimedia") if f"/{name}" in text}


def pactl(*arguments):
    subprocess.run(["pactl", *arguments], check=True, stdout=subprocess.DEVNULL)


def add_devices(name):
    """A null sink "<name>_speakers" and a microphone "<name>_microphone" that plays what is
    played into "<name>_feed"."""
    pactl("load-module", "module-null-sink", f"sink_name={name}_speakers", "rate=48000", "channels=2")
    pactl("load-module", "module-null-sink", f"sink_name={name}_feed", "rate=48000", "channels=1")
    pactl("load-module", "module-remap-source", f"master={name}_feed.monitor", f"source_name={name}_microphone",
          "channels=1")


def profile_env(root, name):
    """Settings, data, cache and link socket of its own, so two programs run side by side."""
    env = {}
    for key, folder in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                        ("XDG_RUNTIME_DIR", "runtime")):
        path = os.path.join(root, name, folder)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[key] = path
    return env


def start_service(test, users):
    """build/mirvane-devservice with the demo data and its media server, stopped with the
    test; gives (sign-in links of the users, in order; the service's address)."""
    log = tempfile.NamedTemporaryFile("w+")
    test.addCleanup(log.close)
    handoffs = [argument for user in users for argument in ("--print-handoff", user)]
    service = subprocess.Popen([SERVICE, "--seed", "demo", "--port", "0", "--media", "0", *handoffs],
                               stdout=subprocess.PIPE, stderr=log, text=True, start_new_session=True)
    test.addCleanup(stop_process, service)
    links = [service.stdout.readline().strip() for _ in users]
    test.assertTrue(all(link.startswith("mirvane://auth?code=") for link in links), links)

    def listening():
        with open(log.name) as text_file:
            text = text_file.read()
        found = re.search(r"listening on (http://\S+)", text)
        return found.group(1) if found and "media server on" in text else None
    url = wait_for(listening, timeout=30)
    test.assertIsNotNone(url, "the service with its media server did not start")
    return links, url


def find_node(app, role, name):
    """The first showing node of that role and name."""
    return next((n for n in walk(app) if n.get_role_name() == role and n.get_name() == name and is_showing(n)), None)


def find_button(app, name):
    return find_node(app, "push button", name)


class EndToEndCase(unittest.TestCase):
    def settle(self, what, read, good, timeout=45):
        """Reads until good(reading) holds; fails with the last reading."""
        last = []

        def attempt():
            last[:] = [read()]
            return good(last[0])
        self.assertTrue(wait_for(attempt, timeout=timeout, step=0.3), f"{what}: last {last}")
