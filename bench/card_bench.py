"""What the load benchmarks against Gammu share: python-gammu, the
standalone virtual card in a folder of its own, its count of command lines,
our benchmark program run against it, Gammu's Init timed apart, and the
scenario they start from.
"""
import json
import os
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_SCENARIO = os.path.join(HERE, "..", "resources", "virtualcard-scenarios", "default.json")


def import_gammu():
    try:
        import gammu
    except ImportError:
        # python3-gammu installs into the system's Python; run under it when
        # another Python came first on PATH.
        if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") \
                and os.path.exists("/usr/bin/python3"):
            os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
        sys.exit("python-gammu is missing: scripts/setup installs python3-gammu")
    return gammu


def control(path, line):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.settimeout(5)
        s.connect(path)
        s.sendall(line.encode() + b"\n")
        reply = b""
        while not reply.endswith(b"\n") and len(reply) < (1 << 20):
            chunk = s.recv(65536)
            if not chunk:
                break
            reply += chunk
    return reply.decode().rstrip("\n")


def command_lines(path):
    reply = control(path, "state")
    if not reply.startswith("OK "):
        sys.exit("the card's state: " + reply)
    return json.loads(reply[3:])["commandLines"]


class Card:
    """The standalone virtual card in a folder of its own."""

    def __init__(self, program, scenario, folder):
        os.makedirs(folder)
        self.process = subprocess.Popen([program, "--scenario", scenario, "--folder", folder],
                                        stdout=subprocess.PIPE, text=True)
        self.pty = self.control = None
        for line in self.process.stdout:
            if line.startswith("pty: "):
                self.pty = line[5:].strip()
            elif line.startswith("control: "):
                self.control = line[9:].strip()
                break
        if not self.pty or not self.control:
            self.process.kill()
            self.process.wait()
            sys.exit("the virtual card did not start")

    def stop(self):
        try:
            control(self.control, "shutdown")
            self.process.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


def programs(build, bench_name):
    """The standalone card and our benchmark program in the build folder."""
    program = os.path.join(build, "run", "virtualcard")
    bench = os.path.join(build, "bench", bench_name)
    for needed in (program, bench):
        if not os.access(needed, os.X_OK):
            sys.exit(f"{needed} is missing: build the targets virtualcard and {bench_name}")
    return program, bench


def run_ours(bench, card, runs, listing):
    """Our benchmark program against the card: its "key: value" lines."""
    name = os.path.basename(bench)
    out = subprocess.run([bench, "--port", card.pty, "--control", card.control, "--runs", str(runs),
                          "--list", listing], capture_output=True, text=True, timeout=300)
    if out.returncode != 0:
        sys.exit(f"{name} failed:\n" + out.stdout + out.stderr)
    return dict(line.split(": ", 1) for line in out.stdout.splitlines() if ": " in line)


def gammu_on(gammu, card):
    """A Gammu state machine on the card, its Init timed and counted apart."""
    sm = gammu.StateMachine()
    sm.SetConfig(0, {"Device": card.pty, "Connection": "at", "LockDevice": False, "StartInfo": False,
                     "SyncTime": False, "UseGlobalDebugFile": False})
    lines = command_lines(card.control)
    start = time.perf_counter()
    sm.Init()
    init_ms = (time.perf_counter() - start) * 1000
    return sm, init_ms, command_lines(card.control) - lines


def base_scenario(path=DEFAULT_SCENARIO):
    """The shipped scenario without its PIN."""
    with open(path, encoding="utf-8") as f:
        scenario = json.load(f)
    scenario.setdefault("sim", {})["pinEnabled"] = False
    return scenario


def write_scenario(scenario, out):
    with open(out, "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False, indent=1)
