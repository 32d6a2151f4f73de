"""The real program driven over AT-SPI for the tests that run it on a virtual display: the
tree walked, nodes found and pressed, and the program started with settings of its own."""

import json
import os
import signal
import subprocess
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

BUILD = os.environ.get("MIRVANE_BUILD_DIR", os.path.join(os.path.dirname(__file__), "../../../build"))
PROGRAM = os.environ.get("MIRVANE_PROGRAM", os.path.join(BUILD, "mirvane"))
SERVICE = os.path.join(BUILD, "mirvane-devservice")


def wait_for(what, timeout=20.0, step=0.1):
    """Polls what() until it gives something true; returns that, or None on timeout."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            found = what()
        except gi.repository.GLib.Error:
            found = None  # the tree changed under us; ask again
        if found:
            return found
        time.sleep(step)
    return None


def walk(node, depth=0):
    """Every node under node (itself included), depth first."""
    if node is None or depth > 60:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def actions(node):
    iface = node.get_action_iface()
    if iface is None:
        return []
    return [iface.get_action_name(i) for i in range(iface.get_n_actions())]


def press(node):
    iface = node.get_action_iface()
    names = actions(node)
    assert "Press" in names, f"{node.get_name()!r} offers {names}"
    iface.do_action(names.index("Press"))


def states(node):
    return node.get_state_set()


def is_showing(node):
    return states(node).contains(Atspi.StateType.SHOWING)


def is_selected(node):
    return states(node).contains(Atspi.StateType.SELECTED)


class Program:
    """build/mirvane in English, its own process group, accessibility always on."""

    def __init__(self, *arguments, service_url=None, settings=None, env=None):
        """settings: more of the settings store's state; env: more environment (another
        XDG_CONFIG_HOME gives a profile of its own)."""
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   QT_QUICK_BACKEND="software", QT_QPA_PLATFORM="xcb", **(env or {}))
        config = env["XDG_CONFIG_HOME"]
        os.makedirs(os.path.join(config, "mirvane"), exist_ok=True)
        state = {"localePreference": "en", **(settings or {})}
        with open(os.path.join(config, "mirvane", "storage.json"), "w") as storage:
            json.dump({"mirvane-settings": json.dumps({"state": state, "version": 0})}, storage)
        if service_url:
            env.update(MIRVANE_SERVICE_URL=service_url, MIRVANE_WEBSITE_URL=service_url)
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen([PROGRAM, *arguments], env=env, stdout=subprocess.DEVNULL,
                                        stderr=self.log, start_new_session=True)

    def application(self, timeout=20.0):
        def find():
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            return None
        app = wait_for(find, timeout=timeout)
        assert app is not None, "the program did not appear on the accessibility bus"
        return app

    def stop(self):
        stop_process(self.process)
        self.log.close()

    def log_text(self):
        """What the program wrote to standard error, for a failure's message."""
        self.log.seek(0)
        return self.log.read().decode(errors="replace")


def start_accessibility_bus():
    """The accessibility bus of this D-Bus session (the registry comes with it), for a test
    class to start before it reads any tree and to stop with stop_process."""
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    time.sleep(0.5)
    Atspi.init()
    return bus


def stop_process(process):
    """Ends a child started in a session of its own, and its children with it."""
    if process.poll() is None:
        os.killpg(process.pid, signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait(5)
