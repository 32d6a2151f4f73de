#!/usr/bin/python3
"""Watching a screen share in the real program: build/mirvane, signed in as mira through the
development service with its media server, joins the demo voice channel "Gaming"; a LiveKit
Node SDK participant (kaan) in the same room publishes a solid-colour screen share with a
share audio tone.

What must hold: kaan's line in the sidebar gets the LIVE badge; pressing it puts the share
view in the centre, whose picture shows kaan's colour (read from the screen at the picture's
centre) and whose audio mira plays; when kaan stops, the badge goes and the centre returns
to the channel's voice stage.

With MIRVANE_SHOTS_DIR set it saves app-screen-share-badge-<lang>.png (the badge before it
is pressed) and app-screen-share-remote-<lang>.png there, in English and (a second run)
Turkish.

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
sys.path.insert(0, HERE)
from atspi_program import (Atspi, Program, is_showing, press, start_accessibility_bus, stop_process, walk,  # noqa: E402
                           wait_for)
from voice_e2e_support import (SOURCE, EndToEndCase, Peer, add_devices, find_button, find_node,  # noqa: E402
                               profile_env, start_service)

COLOUR = (40, 170, 90)  # the share's colour: no grey, so a wrong channel order shows
TOLERANCE = 16  # per channel, for VP8 and the YUV round trip
SHARE_TONE = 8000  # the share audio's amplitude


def catalogue(language):
    """The program's texts of a language, parameters as {name}."""
    with open(os.path.join(SOURCE, "src/client/i18n", f"{language}.json")) as texts:
        return {key: value[1:] if value.startswith("=") else value for key, value in json.load(texts).items()}


def grab_average(x, y, size=9):
    """The average colour of a size x size square of the screen centred on (x, y)."""
    raw = subprocess.run(["import", "-window", "root", "-crop", f"{size}x{size}+{x - size // 2}+{y - size // 2}",
                          "+repage", "-depth", "8", "rgb:-"], check=True, stdout=subprocess.PIPE).stdout
    pixels = len(raw) // 3
    return tuple(round(sum(raw[i::3]) / max(pixels, 1)) for i in range(3))


def save_window(pid, path):
    """The program's main window (the biggest one of its process) into path."""
    found = subprocess.run(["xdotool", "search", "--pid", str(pid), "--onlyvisible", "--name", "^Mirvane$"],
                           stdout=subprocess.PIPE, text=True).stdout.split()

    def width(window):
        geometry = subprocess.run(["xdotool", "getwindowgeometry", window], stdout=subprocess.PIPE, text=True).stdout
        size = re.search(r"Geometry: (\d+)x", geometry)
        return int(size.group(1)) if size else 0
    window = max(found, key=width, default="root")
    subprocess.run(["import", "-window", window, path], check=True)


class ScreenShareEndToEnd(EndToEndCase):
    def setUp(self):
        self.bus = start_accessibility_bus()
        self.addCleanup(stop_process, self.bus)
        add_devices("mira")
        self.shots = os.environ.get("MIRVANE_SHOTS_DIR")
        self.languages = ["en", "tr"] if self.shots else ["en"]
        self.links, self.url = start_service(self, ["mira"] * len(self.languages))
        self.peer = Peer()
        self.addCleanup(self.peer.stop)
        self.profiles = tempfile.TemporaryDirectory()
        self.addCleanup(self.profiles.cleanup)

    def test_a_participants_share_is_shown_and_heard(self):
        self.peer.ask("world", base=self.url, users=["kaan"], server="Mirvane HQ", channel="Gaming")
        self.peer.ask("join", user="kaan")
        self.peer.ask("record", sink="mira_speakers")
        for language, link in zip(self.languages, self.links):
            with self.subTest(language=language):
                self.watch(language, link)

    def watch(self, language, link):
        text = catalogue(language)
        program = Program(link, service_url=self.url, env=profile_env(self.profiles.name, f"mira-{language}"),
                          settings={"localePreference": language, "outputDeviceId": "mira_speakers",
                                    "micDeviceId": "mira_microphone"})
        self.addCleanup(program.stop)
        app = program.application(timeout=60)
        # The demo opens on Mirvane HQ; only else is its rail button pressed (pressing the
        # sidebar's header of the same name would open the server menu over the picture).
        row = wait_for(lambda: find_button(app, "Gaming"), timeout=30)
        if row is None:
            server = wait_for(lambda: find_button(app, "Mirvane HQ"), timeout=30)
            self.assertIsNotNone(server, f"no server button\n{program.log_text()[-2000:]}")
            press(server)
            row = wait_for(lambda: find_button(app, "Gaming"), timeout=30)
        self.assertIsNotNone(row, f"no Gaming row\n{program.log_text()[-2000:]}")
        press(row)
        stage = wait_for(lambda: find_node(app, "panel", "Gaming"), timeout=30)
        self.assertIsNotNone(stage, f"no voice stage\n{program.log_text()[-2000:]}")

        self.peer.ask("share", width=640, height=360, rgb=list(COLOUR), audio=True)
        badge = wait_for(lambda: find_button(app, text["channelSidebar.voice.liveBadge"]), timeout=30)
        self.assertIsNotNone(badge, f"no LIVE badge\n{program.log_text()[-2000:]}")
        self.assertEqual(badge.get_description(), text["channelSidebar.voice.streamOpen"])
        if self.shots:
            save_window(program.process.pid, os.path.join(self.shots, f"app-screen-share-badge-{language}.png"))
        press(badge)

        title = re.compile(re.escape(text["voice.screenShareView.remoteTitle"]).replace(re.escape("{name}"), ".+"))
        video = wait_for(lambda: next((n for n in walk(app) if n.get_role_name() == "image"
                                       and title.fullmatch(n.get_name() or "") and is_showing(n)), None), timeout=20)
        self.assertIsNotNone(video, f"no share view\n{program.log_text()[-2000:]}")
        extents = video.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
        centre = (extents.x + extents.width // 2, extents.y + extents.height // 2)
        try:
            self.settle("the share's colour at the picture's centre", lambda: grab_average(*centre),
                        lambda c: all(abs(c[i] - COLOUR[i]) <= TOLERANCE for i in range(3)))
        finally:
            if self.shots:  # also when it failed: the shot shows what the view drew instead
                save_window(program.process.pid, os.path.join(self.shots, f"app-screen-share-remote-{language}.png"))
        self.settle("mira plays the share's audio", lambda: self.peer.ask("sink", sink="mira_speakers", ms=600),
                    lambda s: s["shareTone"] > SHARE_TONE * 0.3)

        # kaan stops: the badge goes and the centre is the channel's stage again.
        self.peer.ask("unshare")
        self.assertTrue(wait_for(lambda: find_button(app, text["channelSidebar.voice.liveBadge"]) is None, timeout=20),
                        "the LIVE badge stayed")
        self.assertIsNotNone(wait_for(lambda: find_node(app, "panel", "Gaming"), timeout=20),
                             "the centre did not return to the voice stage")
        self.assertTrue(wait_for(lambda: not any(n.get_role_name() == "image" and title.fullmatch(n.get_name() or "")
                                                 and is_showing(n) for n in walk(app)), timeout=10),
                        "the share view stayed")
        program.stop()


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
