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

import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../support"))
sys.path.insert(0, HERE)
from atspi_program import Program, is_selected, press, start_accessibility_bus, stop_process, wait_for  # noqa: E402
from voice_e2e_support import (EndToEndCase, Peer, add_devices, audio_libraries, find_button, profile_env,  # noqa: E402
                               start_service)

TONE = 8000  # the participant's tone amplitude
NOISE = 1200  # RMS of the white noise fed with each voice
PITCH = {"mira": 150, "deniz": 230}


class VoiceEndToEnd(EndToEndCase):
    def setUp(self):
        self.bus = start_accessibility_bus()
        self.addCleanup(stop_process, self.bus)
        for name in PITCH:
            add_devices(name)
        self.links, self.url = start_service(self, list(PITCH))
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
        server = wait_for(lambda: find_button(app, "Mirvane HQ"), timeout=60)
        self.assertIsNotNone(server, f"no server button\n{program.log_text()[-2000:]}")
        if not is_selected(server):
            press(server)
        row = wait_for(lambda: find_button(app, "Gaming"), timeout=30)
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
        press(wait_for(lambda: find_button(mira_app, "Sesi kapat"), timeout=10))
        self.settle("mira deafened plays nothing", lambda: self.sink("mira"), lambda s: s["rms"] < 30)
        self.settle("mira deafened sends nothing", lambda: self.heard(ids["mira"]), lambda h: h["rms"] < 30)
        press(wait_for(lambda: find_button(mira_app, "Sesi aç"), timeout=10))
        self.settle("mira hears kaan again", lambda: self.sink("mira"),
                    lambda s: TONE * 0.3 < s["tone"] < TONE * 0.7)
        self.settle("kaan hears mira again", lambda: self.heard(ids["mira"]),
                    lambda h: abs(h["pitch"] - PITCH["mira"]) <= 10)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
