#!/usr/bin/env python3
"""What a card that floods the program with reports costs the real program:
for each kind of flood, the peak memory (VmHWM), the longest time the window
thread was away from its event loop, and the time from SIGTERM to the process being gone.

    bench/report_flood.py [build/run] [seconds] [kinds...]

Each kind runs the program on its own X display (Xvfb) from a copy of the
run folder, with the in-process virtual card and the PIN request off; once
the card is ready the virtual card floods (`fault flood <kind> 999999999`)
for `seconds`, while the window thread's state is read from /proc every
5 ms. Then SIGTERM. Nothing here is a pass/fail test.
"""
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

from running_copy import control, start_until_ready

run_folder = sys.argv[1] if len(sys.argv) > 1 else "build/run"
seconds = int(sys.argv[2]) if len(sys.argv) > 2 else 30
kinds = sys.argv[3:] or ["ring", "clip", "ccwa", "cusd", "cusatp"]

class WindowThreadSampler:
    """Reads the window thread's state every 5 ms from /proc: it serves the
    user while it sleeps in its event loop's poll; the longest stretch it
    spent otherwise (running, or waiting on anything else) is the stall.
    On a loaded machine a thread that waits for a core counts as running."""

    SERVING = ("do_sys_poll", "do_poll", "poll_schedule_timeout", "ep_poll", "do_select")

    def __init__(self, pid):
        self.pid = pid
        self.samples = 0
        self.longest = 0.0
        self.stop = False

    def serving(self):
        with open(f"/proc/{self.pid}/task/{self.pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        with open(f"/proc/{self.pid}/task/{self.pid}/wchan") as f:
            wchan = f.read().strip()
        return state == "S" and (wchan in self.SERVING or wchan == "0")

    def run(self):
        busy_since = None
        while not self.stop:
            try:
                serving = self.serving()
            except OSError:
                break
            now = time.monotonic()
            self.samples += 1
            if serving:
                if busy_since is not None:
                    self.longest = max(self.longest, now - busy_since)
                busy_since = None
            elif busy_since is None:
                busy_since = now
            time.sleep(0.005)


def status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) // 1024
    return 0


def one_run(work, display, kind):
    xvfb, program, _, runtime = start_until_ready(run_folder, work, display)
    log_path = os.path.join(work, f"{kind}.log")
    # The rest of the log goes to a file: its size is a figure too.
    with open(log_path, "w") as log:
        drain = subprocess.Popen(["cat"], stdin=program.stderr, stdout=log)
    time.sleep(1)
    sampler = WindowThreadSampler(program.pid)
    thread = threading.Thread(target=sampler.run)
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
    sampler.stop = True
    thread.join()
    drain.wait()
    xvfb.kill()
    xvfb.wait()
    log_lines = sum(1 for _ in open(log_path, errors="replace"))
    log_mb = os.path.getsize(log_path) / 1e6
    pings = f"window thread away from its event loop at most {sampler.longest:5.2f} s ({sampler.samples} samples)"
    print(f"{kind:7s} {seconds} s: RSS {before} MB before, {rss} MB at the end, peak {peak} MB; {pings}; "
          f"gone {took:5.2f} s after SIGTERM (status {code}); log {log_lines} lines, {log_mb:.1f} MB")
    sys.stdout.flush()


with tempfile.TemporaryDirectory() as work:
    for i, kind in enumerate(kinds):
        one_run(work, f":{80 + i}", kind)
