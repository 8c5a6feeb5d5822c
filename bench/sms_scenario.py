#!/usr/bin/env python3
"""Writes a virtual-card scenario whose SIM is full of short messages, for
the message-load benchmarks.

    bench/sms_scenario.py OUT.json [--default resources/virtualcard-scenarios/default.json]

The SIM ("SM", capacity 255) holds 255 stored messages: a quarter of them are
parts of long texts that the card splits into concatenated series of 2 to 4
parts; about a third of the texts need UCS-2 (Chinese), the rest fit the GSM
default alphabet; read and unread mixed. The card has no memory of its own
("ME"), so every client reads the SIM and only the SIM. No PIN is asked for.
The same seed gives the same file.
"""
import argparse
import datetime
import random

from card_bench import DEFAULT_SCENARIO, base_scenario, write_scenario

CAPACITY = 255
# A concatenated part carries 153 septets or 67 UCS-2 characters, a single
# message 160 or 70.
PART_7BIT, SINGLE_7BIT = 153, 160
PART_UCS2, SINGLE_UCS2 = 67, 70

WORDS = ("meeting train platform tomorrow office report budget call back later thanks see you "
         "dinner project update balance data plan minutes left please confirm the time and place "
         "of our next review").split()
HANZI = "您本月已使用国内流量剩余请于明天上午到会议室开会谢谢收到客户服务通知短信余额不足"


def latin_text(rng, length):
    words = []
    while sum(len(w) + 1 for w in words) < length:
        words.append(rng.choice(WORDS))
    return " ".join(words)[:length].rstrip() or "x"


def hanzi_text(rng, length):
    return "".join(rng.choice(HANZI) for _ in range(length))


def text_of(rng, parts, ucs2):
    """A text that the card stores as exactly `parts` messages."""
    if ucs2:
        size = PART_UCS2 * (parts - 1) + rng.randint(10, PART_UCS2 - 5) if parts > 1 \
            else rng.randint(5, SINGLE_UCS2)
        return hanzi_text(rng, size)
    size = PART_7BIT * (parts - 1) + rng.randint(20, PART_7BIT - 10) if parts > 1 \
        else rng.randint(10, SINGLE_7BIT - 5)
    text = latin_text(rng, size)
    # Word ends may shorten it; pad back to the length chosen.
    return text + "." * (size - len(text))


def messages(seed=7):
    rng = random.Random(seed)
    series_parts = CAPACITY // 4           # parts that belong to long messages
    sizes = []
    while sum(sizes) < series_parts:
        sizes.append(min((2, 3, 4)[len(sizes) % 3], series_parts - sum(sizes)))
    if sizes[-1] == 1:                     # a last series of one part is no series
        sizes.pop()
        sizes[-1] += 1
    singles = CAPACITY - sum(sizes)
    layout = [1] * singles + sizes
    rng.shuffle(layout)

    start = datetime.datetime(2024, 3, 1, 8, 0, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=8)))
    out = []
    for i, parts in enumerate(layout):
        ucs2 = i % 3 == 2
        out.append({
            "storage": "SM",
            "status": "unread" if rng.random() < 0.3 else "read",
            "from": "+86139%08d" % rng.randint(0, 99999999),
            "time": (start + datetime.timedelta(minutes=37 * i)).isoformat(),
            "text": text_of(rng, parts, ucs2),
        })
    return out, sum(sizes), len(sizes)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--default", default=DEFAULT_SCENARIO)
    args = parser.parse_args()
    scenario = base_scenario(args.default)
    preloaded, series_parts, series = messages()
    scenario["messages"] = {
        "serviceCentre": scenario.get("messages", {}).get("serviceCentre", "+8613010112500"),
        "storages": [{"name": "SM", "capacity": CAPACITY}],
        "preloaded": preloaded,
    }
    write_scenario(scenario, args.out)
    print(f"{args.out}: {len(preloaded)} messages, {CAPACITY} parts on the SIM, "
          f"{series_parts} of them in {series} long messages")


if __name__ == "__main__":
    main()
