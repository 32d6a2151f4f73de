#!/usr/bin/python3
"""The real program as a screen reader sees it: its accessibility tree read and driven over
AT-SPI on a virtual display. Every named node has a role, every push button offers Press,
and pressing does what a click does: "Create an account" switches the sign-in mode, and,
signed in by a handoff link against the development service, a server button and a channel
row take the selection, the user panel's presence menu applies a presence, a voice
channel's row opens its stage with the join button, the open channel's messages read as
list items and a reaction pill pressed changes the reaction.

Run inside a display and a D-Bus session with an unlocked keyring (tests/support/with-xvfb.sh
and with-keyring.sh); MIRVANE_BUILD_DIR names the build folder."""

import contextlib
import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../support"))
from atspi_program import (SERVICE, Atspi, Program, actions, is_selected, is_showing,  # noqa: E402
                           press, start_accessibility_bus, states, stop_process, walk, wait_for)


class AccessibilityTree(unittest.TestCase):
    bus = None

    @classmethod
    def setUpClass(cls):
        cls.bus = start_accessibility_bus()

    @classmethod
    def tearDownClass(cls):
        stop_process(cls.bus)

    def check_roles_and_actions(self, app):
        """Named nodes have a role; push buttons offer Press."""
        problems = []
        for node in walk(app):
            role = node.get_role_name()
            name = node.get_name()
            if name and role in ("invalid", "unknown"):
                problems.append(f"{name!r} has no role")
            if role == "push button" and is_showing(node) and "Press" not in actions(node):
                problems.append(f"push button {name!r} offers {actions(node)}")
            if role == "push button" and not name and is_showing(node):
                problems.append("a push button without a name")
        self.assertEqual(problems, [])

    def find(self, app, role, name=None, showing=True):
        for node in walk(app):
            if node.get_role_name() == role and (name is None or node.get_name() == name) \
                    and (not showing or is_showing(node)):
                return node
        return None

    def test_sign_in_mode_switches_through_press(self):
        program = Program()
        try:
            app = program.application()
            heading = wait_for(lambda: self.find(app, "heading", "Sign in to Mirvane"))
            self.assertIsNotNone(heading, "the sign-in view did not appear")
            self.check_roles_and_actions(app)
            switch = self.find(app, "push button", "Create an account")
            self.assertIsNotNone(switch)
            press(switch)
            self.assertTrue(wait_for(lambda: self.find(app, "heading", "Create your account"), timeout=5),
                            "pressing did not switch to registration")
            # And back, through the button that now reads "Sign in".
            press(wait_for(lambda: self.find(app, "push button", "Sign in")))
            self.assertTrue(wait_for(lambda: self.find(app, "heading", "Sign in to Mirvane"), timeout=5))
        finally:
            program.stop()

    @contextlib.contextmanager
    def demo_session(self):
        """The program signed in by a handoff link against the service with the demo world."""
        service_log = tempfile.NamedTemporaryFile("w+")
        service = subprocess.Popen([SERVICE, "--seed", "demo", "--port", "0", "--print-handoff", "mira"],
                                   stdout=subprocess.PIPE, stderr=service_log, text=True, start_new_session=True)
        program = None
        try:
            link = service.stdout.readline().strip()
            self.assertTrue(link.startswith("mirvane://auth?code="), link)

            def listening():
                with open(service_log.name) as log:
                    match = re.search(r"listening on (http://\S+)", log.read())
                return match.group(1) if match else None
            url = wait_for(listening, timeout=15)
            self.assertIsNotNone(url)
            program = Program(link, service_url=url)
            yield program.application()
        finally:
            if program:
                program.stop()
            os.killpg(service.pid, signal.SIGTERM)
            service.wait(5)
            service.stdout.close()
            service_log.close()

    def test_server_and_channel_selection_through_press(self):
        with self.demo_session() as app:
            def servers():
                dock = self.find(app, "list", "Servers")
                buttons = [n for n in walk(dock) if n.get_role_name() == "push button"] if dock else []
                return buttons if len(buttons) >= 2 and any(is_selected(b) for b in buttons) else None
            buttons = wait_for(servers, timeout=30)
            self.assertIsNotNone(buttons, "the server rail did not fill")
            self.check_roles_and_actions(app)

            target = next(b for b in buttons if not is_selected(b))
            before = next(b for b in buttons if is_selected(b))
            press(target)
            self.assertTrue(wait_for(lambda: is_selected(target) and not is_selected(before), timeout=10),
                            "pressing a server button did not select it")
            name = target.get_name()
            self.assertTrue(wait_for(lambda: self.find(app, "heading", name), timeout=10),
                            "the channel list did not show the pressed server")

            # The channel rows: selectable push buttons in a list other than the server dock.
            def channel_rows():
                rows = [n for lst in walk(app) if lst.get_role_name() == "list" and lst.get_name() != "Servers"
                        for n in walk(lst) if n.get_role_name() == "push button" and is_showing(n)
                        and states(n).contains(Atspi.StateType.SELECTABLE)]
                return rows if len(rows) >= 2 else None
            rows = wait_for(channel_rows, timeout=15)
            self.assertIsNotNone(rows, "no channel rows to press")
            row = next(r for r in rows if not is_selected(r))
            press(row)
            self.assertTrue(wait_for(lambda: is_selected(row), timeout=10), "pressing a channel row did not select it")
            self.assertEqual([r.get_name() for r in rows if is_selected(r)], [row.get_name()])

            # The user panel: the presence button opens its menu, and choosing an item
            # applies it (the button then reads the new presence).
            presence = wait_for(lambda: self.find(app, "push button", "Online"), timeout=10)
            self.assertIsNotNone(presence, "no presence button reading Online")
            press(presence)
            away = wait_for(lambda: self.find(app, "menu item", "Dışarıda"), timeout=5)
            self.assertIsNotNone(away, "the presence menu did not open")
            self.check_roles_and_actions(app)
            press(away)
            self.assertTrue(wait_for(lambda: self.find(app, "push button", "Away"), timeout=10),
                            "choosing a presence did not apply it")
            self.assertIsNotNone(self.find(app, "push button", "Çıkış yap"), "no sign-out button")

            # A voice channel's row opens its stage (selecting it tries to join; without a
            # media server that fails and the stage offers the join button again).
            def join_button():
                return self.find(app, "push button", "Join channel")
            for candidate in rows:
                press(candidate)
                if wait_for(join_button, timeout=4):
                    break
            self.assertIsNotNone(wait_for(join_button, timeout=10), "no channel row opened a voice stage")
            self.assertIsNotNone(self.find(app, "label", "Gaming") or self.find(app, "label", "General")
                                 or self.find(app, "label", "Standup"), "the stage shows no channel name")
            self.check_roles_and_actions(app)

            # A category header collapses its channels through press, and opens them again.
            def category():
                return next((n for n in walk(app) if n.get_role_name() == "push button" and is_showing(n)
                             and n.get_description().startswith("Category")), None)
            header = wait_for(category, timeout=10)
            self.assertIsNotNone(header, "no category header to press")
            shown = len(channel_rows() or [])
            press(header)
            self.assertTrue(wait_for(lambda: len(channel_rows() or []) < shown, timeout=10),
                            "pressing a category header did not collapse it")
            press(wait_for(category, timeout=10))
            self.assertTrue(wait_for(lambda: len(channel_rows() or []) == shown, timeout=10),
                            "pressing the header again did not expand it")

    def test_chat_messages_read_and_reactions_press(self):
        """The open text channel's messages are list items a reader can read, and pressing a
        reaction pill changes the reaction on the service, which comes back as a new count."""
        with self.demo_session() as app:
            def messages():
                lists = [n for n in walk(app) if n.get_role_name() == "list" and (n.get_name() or "").startswith("#")]
                items = [i for lst in lists for i in walk(lst) if i.get_role_name() == "list item" and i.get_name()]
                return items if len(items) >= 3 else None
            items = wait_for(messages, timeout=30)
            self.assertIsNotNone(items, "the message list did not fill")
            self.assertTrue(all(": " in i.get_name() for i in items), [i.get_name() for i in items])
            self.check_roles_and_actions(app)
            self.assertIsNotNone(self.find(app, "heading", None), "the chat header has no heading")

            pill_name = re.compile(r"^(.+) ile tepki verildi, (\d+) kişi$")

            def pill():
                for node in walk(app):
                    match = pill_name.match(node.get_name() or "")
                    if node.get_role_name() == "push button" and match and is_showing(node):
                        return node, match.group(1), int(match.group(2))
                return None
            found = wait_for(pill, timeout=15)
            self.assertIsNotNone(found, "no reaction pill on screen")
            node, emoji, count = found
            press(node)

            def changed():
                for other in walk(app):
                    match = pill_name.match(other.get_name() or "")
                    if match and match.group(1) == emoji and int(match.group(2)) != count:
                        return int(match.group(2))
                # The last reaction of an entry removes its pill.
                return 0 if count == 1 else None
            after = wait_for(changed, timeout=10)
            self.assertIsNotNone(after, "pressing the pill did not change its reaction")
            self.assertEqual(abs(after - count), 1)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    passed = result.testsRun - len(result.failures) - len(result.errors)
    print(f"{passed} passed, {len(result.failures) + len(result.errors)} failed")
    sys.exit(0 if result.wasSuccessful() else 1)
