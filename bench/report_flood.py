#!/usr/bin/env python3
"""What a card that floods the program with reports costs the real program:
for each kind of flood, the peak memory (VmHWM), the longest time the window
thread answered no ping, and the time from SIGTERM to the process being gone.

    bench/report_flood.py [build/run] [seconds] [kinds...]

Each kind runs the program on its own X display (Xvfb) from a copy of the
run folder, with the in-process virtual card and the PIN request off; once
the card is ready the virtual card floods (`fault flood <kind> 999999999`)
for `seconds`, while a ping (_NET_WM_PING, which the window thread answers)
goes to the main window every 100 ms. Then SIGTERM. Nothing here is a
pass/fail test.
"""
import ctypes
import ctypes.util
import glob
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

run_folder = sys.argv[1] if len(sys.argv) > 1 else "build/run"
seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
kinds = sys.argv[3:] or ["ring", "clip", "ccwa", "cusd", "cusatp"]

x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY = 1 << 19


class Pinger:
    """Pings the window every 100 ms; the longest time without an answer."""

    def __init__(self, display, window):
        self.dpy = x11.XOpenDisplay(display.encode())
        self.root = x11.XDefaultRootWindow(self.dpy)
        self.window = window
        self.protocols = x11.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping = x11.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        x11.XSelectInput(self.dpy, self.root, SUBSTRUCTURE_NOTIFY)
        self.sent = {}
        self.answered = 0
        self.longest = 0.0
        self.last_answer = None
        self.stop = False

    def run(self):
        stamp = 1
        self.last_answer = time.monotonic()
        while not self.stop:
            event = XEvent()
            event.xclient.type = CLIENT_MESSAGE
            event.xclient.window = self.window
            event.xclient.message_type = self.protocols
            event.xclient.format = 32
            event.xclient.data[0] = self.ping
            event.xclient.data[1] = stamp
            event.xclient.data[2] = self.window
            self.sent[stamp] = time.monotonic()
            x11.XSendEvent(self.dpy, self.window, 0, 0, ctypes.byref(event))
            x11.XFlush(self.dpy)
            stamp += 1
            until = time.monotonic() + 0.1
            while time.monotonic() < until:
                while x11.XPending(self.dpy):
                    got = XEvent()
                    x11.XNextEvent(self.dpy, ctypes.byref(got))
                    if got.type == CLIENT_MESSAGE and got.xclient.data[0] == self.ping:
                        now = time.monotonic()
                        self.longest = max(self.longest, now - self.last_answer)
                        self.last_answer = now
                        self.answered += 1
                time.sleep(0.005)
        self.longest = max(self.longest, time.monotonic() - self.last_answer)


def control(runtime, line):
    sockets = glob.glob(os.path.join(runtime, "virtualcard-*", "control"))
    if not sockets:
        raise RuntimeError("no control socket of the virtual card")
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.connect(sockets[0])
        s.sendall((line + "\n").encode())
        return s.recv(4096).decode().strip()


def status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) // 1024
    return 0


def main_window(display, pid):
    env = dict(os.environ, DISPLAY=display)
    out = subprocess.run(["xdotool", "search", "--pid", str(pid), "--onlyvisible", "--name", "."], env=env,
                         capture_output=True, text=True).stdout.split()
    return int(out[0]) if out else None


def one_run(work, display, kind):
    folder = os.path.join(work, "run")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(run_folder, folder, ignore=shutil.ignore_patterns("allconfig.ran", "*.damaged-*", "datacard.db"))
    with open(os.path.join(folder, "virtualcard-scenarios", "default.json")) as f:
        scenario = json.load(f)
    scenario.setdefault("sim", {})["pinEnabled"] = False
    with open(os.path.join(folder, "nopin.json"), "w") as f:
        json.dump(scenario, f)
    with open(os.path.join(folder, "card.ini"), "w") as f:
        f.write("[Card]\nPort=virtual\nScenario=./nopin.json\n")
    runtime = os.path.join(work, "runtime")
    shutil.rmtree(runtime, ignore_errors=True)
    os.makedirs(runtime, mode=0o700)

    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_LOGGING_RULES="datacard.*=true",
               XDG_RUNTIME_DIR=runtime)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    log_path = os.path.join(work, f"{kind}.log")
    program = subprocess.Popen([os.path.join(folder, "datacard")], env=env, stderr=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, text=True)
    for line in program.stderr:
        if "card state" in line and line.rstrip().endswith("-> 12"):
            break
    else:
        raise RuntimeError("the program ended before the card was ready")
    # The rest of the log goes to a file: its size is a figure too.
    with open(log_path, "w") as log:
        drain = subprocess.Popen(["cat"], stdin=program.stderr, stdout=log)
    time.sleep(1)
    window = main_window(display, program.pid)
    pinger = Pinger(display, window) if window else None
    thread = threading.Thread(target=pinger.run) if pinger else None
    if thread:
        thread.start()
    before = status(program.pid, "VmRSS")
    print(control(runtime, f"fault flood {kind} 999999999"))
    time.sleep(seconds)
    peak = status(program.pid, "VmHWM")
    rss = status(program.pid, "VmRSS")
    start = time.monotonic()
    program.send_signal(signal.SIGTERM)
    try:
        code = program.wait(timeout=60)
    except subprocess.TimeoutExpired:
        program.kill()
        code = "killed after 60 s"
    took = time.monotonic() - start
    if pinger:
        pinger.stop = True
        thread.join()
    drain.wait()
    xvfb.kill()
    xvfb.wait()
    log_lines = sum(1 for _ in open(log_path, errors="replace"))
    log_mb = os.path.getsize(log_path) / 1e6
    # Under Xvfb without a window manager the ping may go unanswered even
    # by an idle window: then there is no stall figure.
    pings = f"{pinger.answered} pings answered, longest without an answer {pinger.longest:5.2f} s" \
        if pinger and pinger.answered else "no stall figure (no ping answered)"
    print(f"{kind:7s} {seconds} s: RSS {before} MB before, {rss} MB at the end, peak {peak} MB; {pings}; "
          f"gone {took:5.2f} s after SIGTERM (status {code}); log {log_lines} lines, {log_mb:.1f} MB")
    sys.stdout.flush()


with tempfile.TemporaryDirectory() as work:
    for i, kind in enumerate(kinds):
        one_run(work, f":{80 + i}", kind)
