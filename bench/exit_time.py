#!/usr/bin/env python3
"""How the real program ends while the card answers every command late:
the time from SIGTERM (or from its display going away) to the process being
gone, its exit status, and whether the settings file was written.

    bench/exit_time.py [build/run] [slow-ms] [runs]

Each run starts the program on its own X display (Xvfb) from a copy of the
run folder, with the virtual card and the PIN request off; once the card is
ready the virtual card is told to answer `slow-ms` late, the status row's
polls are left to wait for it a few seconds, and then the program is ended:
by SIGTERM, or by killing its X server. Nothing here is a pass/fail test.
"""
import glob
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

run_folder = sys.argv[1] if len(sys.argv) > 1 else "build/run"
slow_ms = int(sys.argv[2]) if len(sys.argv) > 2 else 2500
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3


def control(folder, line):
    sockets = glob.glob(os.path.join(folder, "virtualcard-*", "control"))
    if not sockets:
        raise RuntimeError("no control socket of the virtual card")
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.connect(sockets[0])
        s.sendall((line + "\n").encode())
        return s.recv(4096).decode().strip()


def one_run(work, display, how):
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
    program = subprocess.Popen([os.path.join(folder, "datacard")], env=env, stderr=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, text=True)
    for line in program.stderr:
        if "card state" in line and line.rstrip().endswith("-> 12"):
            break
    else:
        raise RuntimeError("the program ended before the card was ready")
    # The rest of its log is not read: a full pipe would stop the program.
    drain = subprocess.Popen(["cat"], stdin=program.stderr, stdout=subprocess.DEVNULL)
    control(runtime, f"fault slow {slow_ms}")
    time.sleep(3)
    settings = os.path.join(folder, "allconfig.ran")
    before = os.path.getmtime(settings) if os.path.exists(settings) else None
    start = time.monotonic()
    if how == "SIGTERM":
        program.send_signal(signal.SIGTERM)
    else:
        xvfb.kill()
    try:
        status = program.wait(timeout=60)
    except subprocess.TimeoutExpired:
        program.kill()
        status = "killed after 60 s"
    took = time.monotonic() - start
    drain.wait()
    xvfb.kill()
    xvfb.wait()
    saved = os.path.exists(settings) and os.path.getmtime(settings) != before
    return took, status, saved


with tempfile.TemporaryDirectory() as work:
    for how in ("SIGTERM", "display gone"):
        times = []
        for i in range(runs):
            took, status, saved = one_run(work, f":{70 + i}", how)
            times.append(took)
            print(f"{how:13s} with every answer {slow_ms} ms late: gone after {took:5.2f} s, "
                  f"exit status {status}, settings {'saved' if saved else 'NOT saved'}")
        print(f"{how:13s} median {statistics.median(times):5.2f} s over {runs} runs")
