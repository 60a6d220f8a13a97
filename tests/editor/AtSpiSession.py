"""A private desktop for one accessibility test: an X server (Xvfb), a session bus
(dbus-daemon) with the accessibility bus (at-spi-bus-launcher) on it, and the editor on that
screen with its AT-SPI bridge always on. Everything is started here and ended by close();
nothing touches the user's own session.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
TOOLS = ["Xvfb", "dbus-daemon", BUS_LAUNCHER]


def missing_tools():
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    try:
        import gi

        gi.require_version("Atspi", "2.0")
        import pyatspi  # noqa: F401
    except (ImportError, ValueError) as error:
        missing.append(f"python3-pyatspi ({error})")
    return missing


class Session:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="qmv-atspi-")
        self.processes = []
        self.env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY",
                     "DISPLAY", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"):
            self.env.pop(name, None)
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        try:
            self._start_x()
            self._start_bus()
        except BaseException:
            self.close()
            raise

    def _spawn(self, args, **kwargs):
        process = subprocess.Popen(args, env=self.env, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _start_x(self):
        read, write = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", "1400x900x24",
                     "-nolisten", "tcp", "-noreset"], pass_fds=(write,),
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb gave no display")
        self.env["DISPLAY"] = ":" + number.decode()

    def _start_bus(self):
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("dbus-daemon gave no address")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self._spawn([BUS_LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            reply = subprocess.run(
                ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                env=self.env, capture_output=True, text=True, check=False)
            if reply.returncode == 0 and reply.stdout.strip():
                self.env["AT_SPI_BUS_ADDRESS"] = reply.stdout.strip()
                # As a screen reader starting says: the toolkits then join the bus.
                subprocess.run(
                    ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                     "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                     "string:org.a11y.Status", "string:IsEnabled", "variant:boolean:true"],
                    env=self.env, capture_output=True, check=True)
                return
            time.sleep(0.1)
        raise RuntimeError("the accessibility bus did not start")

    def use_in_this_process(self):
        """Points this process's AT-SPI client (pyatspi) at the private buses."""
        for name in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                     "XDG_RUNTIME_DIR"):
            os.environ[name] = self.env[name]

    def start_editor(self, editor, language_env):
        env = dict(self.env)
        # The editor finds the accessibility bus as on a desktop, through the session bus.
        env.pop("AT_SPI_BUS_ADDRESS")
        env.update(language_env)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            # No sound device: the first note played brings the notice "No sound output".
            "SDL_AUDIODRIVER": "no-such-driver",
            # Each start its own settings and recovery folder: one that was ended with a
            # changed song would leave a recovery question for the next.
            "XDG_CONFIG_HOME": os.path.join(self.folder, f"config{len(self.processes)}"),
            "XDG_STATE_HOME": os.path.join(self.folder, f"state{len(self.processes)}"),
        })
        log = open(os.path.join(self.folder, "editor.log"), "wb")
        process = subprocess.Popen([editor], env=env, stdout=log, stderr=log,
                                   stdin=subprocess.DEVNULL, start_new_session=True)
        self.processes.append(process)
        return process

    def editor_log(self):
        with open(os.path.join(self.folder, "editor.log"), "rb") as log:
            return log.read().decode(errors="replace")

    def stop(self, process):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGTERM)
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()

    def close(self):
        # The editor first, the buses, then the X server.
        for process in reversed(self.processes):
            try:
                self.stop(process)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.folder, ignore_errors=True)
