#!/usr/bin/env python3
"""Loading a full SIM phonebook: this program's device library against
Gammu (python-gammu), both on the standalone virtual card over its
pseudo-terminal, in one run.

    bench/pb_load.py [--build build] [--runs 20]

The card's scenario comes from bench/pb_scenario.py: 250 contacts on the
SIM (capacity 250, every place used), Latin, Chinese and mixed names up to
the SIM's 14 bytes, national and international numbers, no PIN. Each side
gets a freshly started card, so both find the same contacts:

- ours: build/bench/pb_load_bench, MEC_LoadContacts(0) and the First/Next walk;
- Gammu: StateMachine.Init (timed apart), then GetNextMemory(Type='SM',
  Start=True) and GetNextMemory(Type='SM', Location=...) until ERR_EMPTY.

Round trips are the command lines the card counted (its control socket's
state summary), the same measure for both. Both walks must find the same
contacts (place, number, name), else the run fails.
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

# More entries than any SIM phonebook holds: a walk that gets this far
# does not end.
MAX_ENTRIES = 10000


def ours(bench, card, runs, listing):
    result = run_ours(bench, card, runs, listing)
    contacts = []
    with open(listing, encoding="utf-8") as f:
        for line in f:
            index, number, name = line.rstrip("\n").split("\t")
            contacts.append((int(index), number, name))
    return result, sorted(contacts)


def contact_of(entry):
    """An entry as both sides can tell it: place, the first number, the name."""
    number = name = ""
    for field in entry["Entries"]:
        if field["Type"].startswith("Number_") and not number:
            number = field["Value"]
        elif field["Type"] == "Text_Name" and not name:
            name = field["Value"]
    return entry["Location"], number, name


def gammu_walk(sm, contacts=None):
    """One walk; the number of contacts it found."""
    count = 0
    try:
        entry = sm.GetNextMemory(Type="SM", Start=True)
        while True:
            count += 1
            if count > MAX_ENTRIES:
                sys.exit(f"Gammu's walk went past {MAX_ENTRIES} entries")
            if contacts is not None:
                contacts.append(contact_of(entry))
            entry = sm.GetNextMemory(Type="SM", Location=entry["Location"])
    except gammu.ERR_EMPTY:
        pass
    return count


def theirs(card, runs):
    sm, init_ms, init_lines = gammu_on(gammu, card)
    contacts = []
    times = []
    found = None
    lines = command_lines(card.control)
    for run in range(runs):
        start = time.perf_counter()
        count = gammu_walk(sm, contacts if run == 0 else None)
        times.append((time.perf_counter() - start) * 1000)
        if run == 0:
            first_lines = command_lines(card.control) - lines
        if found is not None and count != found:
            sys.exit(f"Gammu's walk {run + 1} found {count} contacts, the first {found}")
        found = count
    walk_lines = command_lines(card.control) - lines
    sm.Terminate()
    return {"contacts": found, "median_ms": statistics.median(times), "min_ms": min(times),
            "init_ms": init_ms, "init_lines": init_lines, "first_lines": first_lines,
            "lines_per_walk": walk_lines / runs,
            "later_lines": (walk_lines - first_lines) / (runs - 1) if runs > 1 else None}, sorted(contacts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the CMake build folder")
    parser.add_argument("--runs", type=int, default=20)
    args = parser.parse_args()
    if args.runs < 1:
        sys.exit("--runs must be 1 or more")
    program, bench = programs(args.build, "pb_load_bench")

    with tempfile.TemporaryDirectory() as work:
        scenario = os.path.join(work, "pb250.json")
        subprocess.run([sys.executable, os.path.join(HERE, "pb_scenario.py"), scenario], check=True,
                       stdout=subprocess.DEVNULL)

        card = Card(program, scenario, os.path.join(work, "card1"))
        try:
            our, our_contacts = ours(bench, card, args.runs, os.path.join(work, "ours.txt"))
        finally:
            card.stop()

        card = Card(program, scenario, os.path.join(work, "card2"))
        try:
            their, their_contacts = theirs(card, args.runs)
        finally:
            card.stop()

    if our_contacts != their_contacts or not our_contacts:
        differing = sorted(set(our_contacts) ^ set(their_contacts))[:10]
        sys.exit(f"the two sides loaded different contacts ({len(our_contacts)} and {len(their_contacts)}); "
                 f"first differences: {differing}")

    our_median = float(our["median_ms"])
    chinese = sum(1 for c in our_contacts if any("\u4e00" <= ch <= "\u9fff" for ch in c[2]))
    international = sum(1 for c in our_contacts if c[1].startswith("+"))
    print(f"SIM phonebook of {our['contacts']} contacts ({chinese} with Chinese names, {international} "
          f"international numbers); both sides found the same contacts; {args.runs} loads each")
    print(f"this library: median {our_median:.2f} ms per load and walk; AT round trips: "
          f"{our['card_lines_first_load']} the first load, {float(our['card_lines_per_load']):g} per load "
          f"(the engine's count: {float(our['at_commands_per_load']):g})")
    later = f", {their['later_lines']:g} each later walk" if their["later_lines"] is not None else ""
    print(f"Gammu:        median {their['median_ms']:.2f} ms per walk; AT round trips: {their['first_lines']} "
          f"the first walk{later}, {their['lines_per_walk']:g} per walk on average")
    print(f"ratio Gammu / this library: {their['median_ms'] / our_median:.1f} for the whole walk")
    print(f"Gammu's Init apart: {their['init_ms']:.0f} ms, {their['init_lines']} AT round trips; "
          f"this library's start-up and bring-up: {float(our['set_up_ms']):.0f} ms")


if __name__ == "__main__":
    main()
