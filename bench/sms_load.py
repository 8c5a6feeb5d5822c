#!/usr/bin/env python3
"""Loading a full SIM of short messages: this program's device library
against Gammu (python-gammu), both on the standalone virtual card over its
pseudo-terminal, in one run.

    bench/sms_load.py [--build build] [--runs 20]

The card's scenario comes from bench/sms_scenario.py: 255 stored messages on
the SIM, a quarter of them parts of long messages, 7-bit and UCS-2, read and
unread, no PIN. Each side gets a freshly started card, so both find the same
messages in the same state:

- ours: build/bench/sms_load_bench, MEC_LoadMessages(0) and the First/Next walk;
- Gammu: StateMachine.Init (timed apart), then GetNextSMS(Folder=0, Start=True)
  and GetNextSMS(Location=...) until ERR_EMPTY.

Round trips are the command lines the card counted (its control socket's
state summary), the same measure for both. Both walks must find the same
parts (index, part of how many, read or unread, coding), else the run fails.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

from card_bench import HERE, Card, command_lines, gammu_on, import_gammu, programs, run_ours

gammu = import_gammu()


def ours(bench, card, runs, listing):
    result = run_ours(bench, card, runs, listing)
    with open(listing) as f:
        parts = sorted(normal(*map(int, line.split())) for line in f)
    return result, parts


def normal(index, part, total, status, coding):
    """One part as both sides can tell it: index, part of total (0 of 0 for
    a single message), unread, UCS-2."""
    if total <= 1:
        part = total = 0
    return index, part, total, status == 2, coding == 4


def gammu_walk(sm, parts=None):
    """One walk; the parts it found and the time of its first call, the one
    that lists the SIM (the later ones hand out what the listing cached)."""
    count = 0
    start = time.perf_counter()
    listed_ms = None
    try:
        messages = sm.GetNextSMS(Folder=0, Start=True)
        listed_ms = (time.perf_counter() - start) * 1000
        while True:
            for sms in messages:
                count += 1
                if parts is not None:
                    udh = sms.get("UDH", {})
                    concatenated = udh.get("Type", "NoUDH").startswith("Concatenated")
                    parts.append(normal(sms["Location"],
                                        udh.get("PartNumber", 0) if concatenated else 0,
                                        udh.get("AllParts", 0) if concatenated else 0,
                                        2 if sms["State"] == "UnRead" else 1,
                                        4 if sms["Coding"].startswith("Unicode") else 1))
            messages = sm.GetNextSMS(Folder=0, Location=messages[-1]["Location"])
    except gammu.ERR_EMPTY:
        pass
    return count, listed_ms


def theirs(card, runs):
    sm, init_ms, init_lines = gammu_on(gammu, card)

    parts = []
    times = []
    listing = []
    found = None
    lines = command_lines(card.control)
    for run in range(runs):
        start = time.perf_counter()
        count, listed_ms = gammu_walk(sm, parts if run == 0 else None)
        times.append((time.perf_counter() - start) * 1000)
        if listed_ms is not None:
            listing.append(listed_ms)
        if run == 0:
            first_lines = command_lines(card.control) - lines
        if found is not None and count != found:
            sys.exit(f"Gammu's walk {run + 1} found {count} messages, the first {found}")
        found = count
    walk_lines = command_lines(card.control) - lines
    sm.Terminate()
    return {"messages": found, "median_ms": statistics.median(times), "min_ms": min(times),
            "listing_ms": statistics.median(listing) if listing else 0.0,
            "init_ms": init_ms, "init_lines": init_lines, "first_lines": first_lines,
            "lines_per_walk": walk_lines / runs}, sorted(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the CMake build folder")
    parser.add_argument("--runs", type=int, default=20)
    args = parser.parse_args()
    program, bench = programs(args.build, "sms_load_bench")

    with tempfile.TemporaryDirectory() as work:
        scenario = os.path.join(work, "sim255.json")
        subprocess.run([sys.executable, os.path.join(HERE, "sms_scenario.py"), scenario], check=True,
                       stdout=subprocess.DEVNULL)

        card = Card(program, scenario, os.path.join(work, "card1"))
        try:
            our, our_parts = ours(bench, card, args.runs, os.path.join(work, "ours.txt"))
        finally:
            card.stop()

        card = Card(program, scenario, os.path.join(work, "card2"))
        try:
            their, their_parts = theirs(card, args.runs)
        finally:
            card.stop()

    if our_parts != their_parts:
        differing = sorted(set(our_parts) ^ set(their_parts))[:10]
        sys.exit(f"the two sides loaded different messages ({len(our_parts)} and {len(their_parts)} parts); "
                 f"first differences: {differing}")

    our_median = float(our["median_ms"])
    unread = sum(1 for p in our_parts if p[3])
    long_parts = sum(1 for p in our_parts if p[2])
    ucs2 = sum(1 for p in our_parts if p[4])
    print(f"SIM of {our['messages']} parts ({long_parts} in long messages, {ucs2} UCS-2, {unread} unread "
          f"at the first load); both sides found the same parts; {args.runs} loads each")
    print(f"this library: median {our_median:.2f} ms per load and walk; AT round trips: "
          f"{our['card_lines_first_load']} the first load, {float(our['card_lines_per_load']):g} per load "
          f"(the engine's count: {float(our['at_commands_per_load']):g})")
    print(f"Gammu:        median {their['median_ms']:.2f} ms per walk, of which {their['listing_ms']:.2f} ms the "
          f"first call that lists the SIM; AT round trips: {their['first_lines']} the first walk, "
          f"{their['lines_per_walk']:g} per walk")
    print(f"ratio Gammu / this library: {their['median_ms'] / our_median:.1f} for the whole walk, "
          f"{their['listing_ms'] / our_median:.2f} for Gammu's listing call alone")
    print(f"Gammu's Init apart: {their['init_ms']:.0f} ms, {their['init_lines']} AT round trips; "
          f"this library's start-up and bring-up: {float(our['set_up_ms']):.0f} ms")

if __name__ == "__main__":
    main()
