"""The real program started for a bench: a copy of the run folder with the
in-process virtual card and the PIN request off, on an X display of its own
(Xvfb), and the virtual card's control socket."""
import glob
import json
import os
import shutil
import socket
import subprocess
import time


def control(runtime, line):
    sockets = glob.glob(os.path.join(runtime, "virtualcard-*", "control"))
    if not sockets:
        raise RuntimeError("no control socket of the virtual card")
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.connect(sockets[0])
        s.sendall((line + "\n").encode())
        return s.recv(4096).decode().strip()


def start_until_ready(run_folder, work, display):
    """Copies the run folder into `work`, starts Xvfb on `display` and the
    program on it, and returns once the card is Ready: (xvfb, program,
    folder, runtime). The program's stderr is left for the caller to read
    on (a full pipe would stop the program)."""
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
            return xvfb, program, folder, runtime
    xvfb.kill()
    raise RuntimeError("the program ended before the card was ready")
