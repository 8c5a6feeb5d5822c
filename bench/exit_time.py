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
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from running_copy import control, start_until_ready

run_folder = sys.argv[1] if len(sys.argv) > 1 else "build/run"
slow_ms = int(sys.argv[2]) if len(sys.argv) > 2 else 2500
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3


def one_run(work, display, how):
    xvfb, program, folder, runtime = start_until_ready(run_folder, work, display)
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
