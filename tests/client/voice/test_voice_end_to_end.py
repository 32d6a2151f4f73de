#!/usr/bin/python3
"""Voice end to end with real audio: two real programs, signed in as mira and deniz through
the development service with its media server, join the demo voice channel "Gaming" by
pressing its row, each speaking a voiced vowel with white noise into a virtual microphone
of its own (mira with noise suppression, deniz without) and playing into a null sink of its
own. A LiveKit Node SDK participant (kaan) in the same room publishes a tone and listens.

What must hold: the participant hears both voices at their pitch, with the noise taken out
of mira's and left in deniz's; each program plays the other's voice; mira plays kaan's tone
at the member volume she set for him (50 %), deniz not at all (muted for him only); and
mira deafened plays nothing and sends nothing, until she turns the sound back on.

Run inside a display, a D-Bus session with an unlocked keyring and a user-mode PulseAudio
(tests/support/with-xvfb.sh, with-keyring.sh, with-pulseaudio.sh); MIRVANE_BUILD_DIR names
the build folder."""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../support"))
from atspi_program import (SERVICE, Program, is_selected, is_showing, press, start_accessibility_bus,  # noqa: E402
                           stop_process, walk, wait_for)

SOURCE = os.path.normpath(os.path.join(HERE, "../../.."))
TONE = 8000  # the participant's tone amplitude
NOISE = 1200  # RMS of the white noise fed with each voice
PITCH = {"mira": 150, "deniz": 230}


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


class VoiceEndToEnd(unittest.TestCase):
    def setUp(self):
        self.bus = start_accessibility_bus()
        self.addCleanup(stop_process, self.bus)
        for name in PITCH:
            add_devices(name)
        self.service_log = tempfile.NamedTemporaryFile("w+")
        self.addCleanup(self.service_log.close)
        self.service = subprocess.Popen([SERVICE, "--seed", "demo", "--port", "0", "--media", "0",
                                         "--print-handoff", "mira", "--print-handoff", "deniz"],
                                        stdout=subprocess.PIPE, stderr=self.service_log, text=True,
                                        start_new_session=True)
        self.addCleanup(stop_process, self.service)
        self.links = [self.service.stdout.readline().strip() for _ in PITCH]
        self.assertTrue(all(link.startswith("mirvane://auth?code=") for link in self.links), self.links)

        def listening():
            with open(self.service_log.name) as log:
                text = log.read()
            found = re.search(r"listening on (http://\S+)", text)
            return found.group(1) if found and "media server on" in text else None
        self.url = wait_for(listening, timeout=30)
        self.assertIsNotNone(self.url, "the service with its media server did not start")
        self.peer = Peer()
        self.addCleanup(self.peer.stop)
        self.profiles = tempfile.TemporaryDirectory()
        self.addCleanup(self.profiles.cleanup)

    def start_program(self, name, link, settings):
        program = Program(link, service_url=self.url, env=profile_env(self.profiles.name, name), settings={
            "micDeviceId": f"{name}_microphone", "outputDeviceId": f"{name}_speakers", **settings})
        self.addCleanup(program.stop)
        return program

    def join_gaming(self, program):
        """Opens "Mirvane HQ" and presses its "Gaming" row: selecting a voice channel joins it.
        The audio libraries come in with the voice media module on the join, not before."""
        app = program.application(timeout=60)
        server = wait_for(lambda: self.find_button(app, "Mirvane HQ"), timeout=60)
        self.assertIsNotNone(server, f"no server button\n{program.log_text()[-2000:]}")
        if not is_selected(server):
            press(server)
        row = wait_for(lambda: self.find_button(app, "Gaming"), timeout=30)
        self.assertIsNotNone(row, f"no Gaming row\n{program.log_text()[-2000:]}")
        self.assertEqual(audio_libraries(program), set())
        press(row)
        self.assertTrue(wait_for(lambda: audio_libraries(program) >= {"libmirvane-voice-media", "libQt6Multimedia"},
                                 timeout=30), f"mapped on join: {audio_libraries(program)}")
        return app

    def heard(self, user_id):
        return self.peer.ask("heard", **{"from": user_id, "ms": 600})

    def sink(self, name):
        return self.peer.ask("sink", sink=f"{name}_speakers", ms=600)

    def settle(self, what, read, good, timeout=45):
        """Reads until good(reading) holds; fails with the last reading."""
        last = []

        def attempt():
            last[:] = [read()]
            return good(last[0])
        self.assertTrue(wait_for(attempt, timeout=timeout, step=0.3), f"{what}: last {last}")

    def test_two_programs_and_a_participant_hear_each_other(self):
        world = self.peer.ask("world", base=self.url, users=["kaan", "mira", "deniz"], server="Mirvane HQ",
                              channel="Gaming")
        ids, server = world["ids"], world["serverId"]
        self.peer.ask("join", user="kaan", tone=1000)
        # At first mira's microphone hears noise alone (deniz's far end stays quiet, so his
        # echo canceller leaves his noise as it is).
        self.peer.ask("speak", sink="mira_feed", pitch=0, noise=NOISE)
        self.peer.ask("speak", sink="deniz_feed", pitch=PITCH["deniz"], noise=NOISE)
        for name in PITCH:
            self.peer.ask("record", sink=f"{name}_speakers")

        mira = self.start_program("mira", self.links[0], {
            "noiseSuppressionEnabled": True, "memberVolumesByServer": {server: {ids["kaan"]: 50}}})
        deniz = self.start_program("deniz", self.links[1], {
            "noiseSuppressionEnabled": False, "localMutedUsersByServer": {server: [ids["kaan"]]}})
        mira_app = self.join_gaming(mira)
        self.join_gaming(deniz)

        self.settle("kaan hears deniz", lambda: self.heard(ids["deniz"]),
                    lambda h: abs(h["pitch"] - PITCH["deniz"]) <= 10 and h["rms"] > 300)
        # Noise: taken out with suppression on (mira), passed with it off (deniz).
        # (waited for: the suppressor needs a moment on the noise before it takes it out).
        self.settle("the noise taken out of mira's microphone and passed in deniz's",
                    lambda: (self.heard(ids["mira"])["hiss"], self.heard(ids["deniz"])["hiss"]),
                    lambda h: h[1] > NOISE * 0.1 and h[0] < h[1] / 3, timeout=30)
        # Now mira speaks too, and is heard at her pitch.
        self.peer.ask("speak", sink="mira_feed", pitch=PITCH["mira"], noise=NOISE)
        self.settle("kaan hears mira", lambda: self.heard(ids["mira"]),
                    lambda h: abs(h["pitch"] - PITCH["mira"]) <= 10 and h["rms"] > 300)

        # Each program plays the other's voice; kaan's tone at 50 % for mira, muted for deniz.
        self.settle("mira plays deniz's voice and kaan's tone at half", lambda: self.sink("mira"),
                    lambda s: abs(s["pitch"] - PITCH["deniz"]) <= 10 and TONE * 0.3 < s["tone"] < TONE * 0.7)
        self.settle("deniz plays mira's voice without kaan's tone", lambda: self.sink("deniz"),
                    lambda s: abs(s["pitch"] - PITCH["mira"]) <= 10 and s["rms"] > 300 and s["tone"] < TONE * 0.03)

        # Deafened: mira plays nothing and her microphone is off; the sound back on restores both.
        press(wait_for(lambda: self.find_button(mira_app, "Sesi kapat"), timeout=10))
        self.settle("mira deafened plays nothing", lambda: self.sink("mira"), lambda s: s["rms"] < 30)
        self.settle("mira deafened sends nothing", lambda: self.heard(ids["mira"]), lambda h: h["rms"] < 30)
        press(wait_for(lambda: self.find_button(mira_app, "Sesi aç"), timeout=10))
        self.settle("mira hears kaan again", lambda: self.sink("mira"),
                    lambda s: TONE * 0.3 < s["tone"] < TONE * 0.7)
        self.settle("kaan hears mira again", lambda: self.heard(ids["mira"]),
                    lambda h: abs(h["pitch"] - PITCH["mira"]) <= 10)

    @staticmethod
    def find_button(app, name):
        return next((n for n in walk(app) if n.get_role_name() == "push button" and n.get_name() == name
                     and is_showing(n)), None)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
