# SPDX-License-Identifier: GPL-3.0-or-later

"""A real X display for the application: Xvfb, a window manager, xdotool's key and mouse events
through the X server, and a fresh portable application folder for each case."""

import os
import shutil
import signal
import sqlite3
import subprocess
import tempfile
import time

# Bounds of the waits: each wait polls its condition and gives up only after this long.
WAIT = float(os.environ.get("TARSELL_REALINPUT_WAIT", "30"))
POLL = 0.05


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=WAIT):
    """Polls `condition` until it answers something true, or fails naming `what`."""
    deadline = time.monotonic() + timeout
    while True:
        answer = condition()
        if answer:
            return answer
        if time.monotonic() > deadline:
            raise Failure(f"tras {timeout:.0f} s sigue sin cumplirse: {what}")
        time.sleep(POLL)


class Display:
    """Xvfb on a free display number, with openbox when it is installed."""

    def __init__(self, size):
        read, write = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as answer:
            number = answer.readline().strip()
        if not number:
            self.server.kill()
            raise Failure("Xvfb no ha arrancado")
        self.name = f":{number}"
        self.manager = None
        self.marks = tempfile.mkdtemp(prefix="tarsell-display-")
        if shutil.which("openbox"):
            # openbox runs its start-up command once it manages the screen.
            ready = os.path.join(self.marks, "openbox")
            self.manager = subprocess.Popen(
                ["openbox", "--startup", f"touch {ready}"], env=self.env(),
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                wait_for("openbox en marcha", lambda: os.path.exists(ready))
            except Failure:
                self.close()
                raise

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        return env

    def xdotool(self, *args, check=True):
        run = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True)
        if check and run.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {run.stderr.strip()}")
        return run.stdout.strip()

    def screenshot(self, path):
        if shutil.which("import"):
            subprocess.run(["import", "-display", self.name, "-window", "root", path],
                           capture_output=True)

    def close(self):
        for process in (self.manager, self.server):
            if process is not None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.marks, ignore_errors=True)


class App:
    """The application run from a fresh copy of the build's application folder, with a home of
    its own, under the user's Spanish locale."""

    SHIPPED = ("tarsell", "tarsell-guiones.so", "REPORT", "ayuda", "bmp", "ini", "modelos", "exportar")

    def __init__(self, display, bin_dir, locale):
        self.display = display
        self.root = tempfile.mkdtemp(prefix="tarsell-realinput-")
        self.folder = os.path.join(self.root, "tarsell")
        os.makedirs(self.folder)
        for name in self.SHIPPED:
            source = os.path.join(bin_dir, name)
            if os.path.isdir(source):
                shutil.copytree(source, os.path.join(self.folder, name))
            elif os.path.exists(source):
                shutil.copy2(source, self.folder)
        self.cli = os.path.join(bin_dir, "tarsell-cli")
        home = os.path.join(self.root, "home")
        run = os.path.join(self.root, "run")
        tools = os.path.join(self.root, "bin")
        for path in (home, run, tools):
            os.makedirs(path, mode=0o700)
        # The desktop's "open this file" is recorded, not carried out.
        self.opened = os.path.join(self.root, "abiertos.txt")
        opener = os.path.join(tools, "xdg-open")
        with open(opener, "w") as script:
            script.write(f'#!/bin/sh\necho "$1" >> "{self.opened}"\n')
        os.chmod(opener, 0o755)
        self.env = display.env()
        self.env.update({
            "HOME": home, "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_RUNTIME_DIR": run,
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "LC_ALL": locale, "LANG": locale, "LANGUAGE": "es",
            "PATH": tools + os.pathsep + os.environ.get("PATH", ""),
            "QT_QPA_PLATFORM": "xcb",
        })
        self.env.pop("QT_QPA_PLATFORMTHEME", None)
        self.process = None
        self.log = os.path.join(self.root, "tarsell.log")

    @property
    def database(self):
        return os.path.join(self.folder, "db", "tarsell.sqlite")

    def import_rows(self, csv_text):
        """Fills the register before the application starts, through the command-line tool."""
        path = os.path.join(self.root, "semilla.csv")
        with open(path, "w", encoding="utf-8") as out:
            out.write(csv_text)
        run = subprocess.run([self.cli, "--carpeta", self.folder, "importar", path],
                             env=self.env, capture_output=True, text=True)
        if run.returncode != 0:
            raise Failure(f"tarsell-cli importar: {run.stdout}{run.stderr}")

    def launch(self):
        """Starts the application without waiting for anything."""
        with open(self.log, "w") as log:
            self.process = subprocess.Popen([os.path.join(self.folder, "tarsell")], env=self.env,
                                            cwd=self.root, stdout=log, stderr=subprocess.STDOUT)

    def start(self):
        self.launch()
        self.wait_main()

    def wait_main(self):
        # The main window may be mapped again as it takes its stored state: the window to
        # work with is the one that takes the keyboard focus.
        def main_window():
            for window in self.windows("^Tarsell$"):
                self.display.xdotool("windowactivate", window, check=False)
                if self.display.xdotool("getwindowfocus", check=False) == window:
                    return window
            return None
        self.main = wait_for("la ventana principal con el foco del teclado",
                             lambda: self.alive() and main_window())

    # ---- windows ----
    def windows(self, title=None):
        """The application's windows on screen, those whose title matches when one is given
        (a regular expression), oldest first."""
        search = ["search", "--all", "--onlyvisible", "--pid", str(self.process.pid)]
        if title is not None:
            search += ["--name", title]
        return self.display.xdotool(*search, check=False).split()

    def alive(self):
        if self.process.poll() is not None:
            raise Failure(f"la aplicación ha terminado (código {self.process.returncode}); "
                          f"registro en {self.log}")
        return True

    def wait_window(self, title):
        """A window of the application with that title (a regular expression), mapped."""
        found = wait_for(f"la ventana «{title}» a la vista",
                         lambda: self.alive() and self.windows(title))
        return found[-1]

    def wait_focus(self, title):
        """A window with that title, mapped and holding the keyboard focus: keys typed next
        reach it, not the window it replaced."""
        window = self.wait_window(title)
        wait_for(f"el foco del teclado en «{title}»",
                 lambda: self.display.xdotool("getwindowfocus", check=False) == window)
        return window

    def wait_gone(self, window):
        wait_for(f"la ventana {window} cerrada",
                 lambda: self.alive() and window not in self.windows())

    # ---- input ----
    def key(self, *keys):
        self.display.xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        self.display.xdotool("type", "--delay", "30", text)

    def click(self, window, x, y, button=1, repeat=1):
        """Clicks (buttons 4 and 5: turns the wheel) at a point of a window's own area."""
        self.display.xdotool("mousemove", "--window", window, "--sync", str(x), str(y))
        self.display.xdotool("click", "--repeat", str(repeat), "--delay", "60", str(button))

    def size(self, window):
        out = self.display.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=") for line in out.splitlines() if "=" in line)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    # ---- results ----
    def query(self, sql, *parameters):
        if not os.path.exists(self.database):
            return []
        connection = sqlite3.connect(f"file:{self.database}?mode=ro", uri=True, timeout=5)
        try:
            return connection.execute(sql, parameters).fetchall()
        except sqlite3.OperationalError:
            return []  # the table is being written: asked again on the next poll
        finally:
            connection.close()

    def wait_rows(self, what, sql, expected, *parameters):
        wait_for(f"{what}: {expected!r} (hay {self.query(sql, *parameters)!r})",
                 lambda: self.query(sql, *parameters) == expected)

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)
