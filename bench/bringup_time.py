#!/usr/bin/env python3
"""Time from process start to the card state Ready, on the virtual card with
the PIN request off, over repeated runs of the real program (offscreen).

    bench/bringup_time.py [build/run] [runs]

The program is started from a copy of the run folder whose card.ini points
at a scenario without PIN; the time ends when the program logs its change to
Ready (category datacard.state). The start screen's display time is not part
of it: the card comes up while the start screen shows.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

run_folder = sys.argv[1] if len(sys.argv) > 1 else "build/run"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10

with tempfile.TemporaryDirectory() as work:
    folder = os.path.join(work, "run")
    shutil.copytree(run_folder, folder, ignore=shutil.ignore_patterns("*.ran", "*.damaged-*"))
    with open(os.path.join(folder, "virtualcard-scenarios", "default.json")) as f:
        scenario = json.load(f)
    scenario.setdefault("sim", {})["pinEnabled"] = False
    with open(os.path.join(folder, "nopin.json"), "w") as f:
        json.dump(scenario, f)
    with open(os.path.join(folder, "card.ini"), "w") as f:
        f.write("[Card]\nPort=virtual\nScenario=./nopin.json\n")

    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QT_LOGGING_RULES="datacard.*=true",
               XDG_RUNTIME_DIR=work)
    times = []
    for _ in range(runs):
        start = time.monotonic()
        program = subprocess.Popen([os.path.join(folder, "datacard")], env=env, stderr=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, text=True)
        ready = None
        for line in program.stderr:
            if "card state" in line and line.rstrip().endswith("-> 12"):
                ready = time.monotonic() - start
                break
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
        if ready is None:
            sys.exit("the program ended without reaching Ready")
        times.append(ready)

    print(f"process start to Ready over {runs} runs: median {statistics.median(times) * 1000:.0f} ms, "
          f"min {min(times) * 1000:.0f} ms, max {max(times) * 1000:.0f} ms")
