#!/usr/bin/env python3
"""Writes a virtual-card scenario whose SIM phonebook is full, for the
phonebook-load benchmark.

    bench/pb_scenario.py OUT.json [--default resources/virtualcard-scenarios/default.json]

The SIM phonebook ("SM", capacity 250, 20 digits, 14 bytes of name) holds
250 entries, one in every place. Names are Latin (one byte a character in
the GSM alphabet, up to 14), Chinese, or Latin and Chinese mixed; a name
with any character outside the GSM alphabet is stored in UCS-2 and takes
1 + 2 bytes a character, so it holds at most 6. Several names fill the
14 bytes exactly. Numbers are national (mobile, fixed line, short service
numbers) and international with '+', up to the 20 digits. The card's own
phonebook is left as it is; no PIN is asked for. The same seed gives the
same file.
"""
import argparse
import random

from card_bench import DEFAULT_SCENARIO, base_scenario, write_scenario

CAPACITY = 250
NUMBER_DIGITS = 20
NAME_BYTES = 14

SURNAMES = "Smith Brown Miller Wilson Taylor Moore Martin Garcia Lopez Nguyen Kim Chen Wang Li Zhang Liu".split()
GIVEN = "Alice Bob Carol David Emma Frank Grace Henry Ivy Jack Kate Leo Mia Nick Olga Paul".split()
# Latin letters of the GSM alphabet beyond ASCII.
ACCENTED = ("Müller", "Jörg", "Renée", "Peña", "Åsa", "Søren", "Björn", "Chloé")
TITLES = ("Dr.", "Office", "Home", "Taxi", "Hotel", "Bank")
HANZI_SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗"
HANZI_GIVEN = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀英华"
HANZI_WORDS = ("公司", "经理", "老师", "办公室", "客服", "医生", "家", "同学")
LATIN_TAGS = ("Li", "Tom", "Amy", "Wang", "Ms", "VIP", "HK", "Bo")


def is_gsm(text):
    return all(c.isascii() and (c.isalnum() or c in " .-") or c in "".join(ACCENTED) for c in text)


def alpha_bytes(name):
    return len(name) if is_gsm(name) else 1 + 2 * len(name)


def latin_name(rng, i):
    kind = i % 4
    if kind == 0:
        name = f"{rng.choice(GIVEN)} {rng.choice(SURNAMES)}"
    elif kind == 1:
        name = f"{rng.choice(TITLES)} {rng.choice(ACCENTED)}"
    elif kind == 2:
        name = rng.choice(GIVEN)
    else:
        # Fills the 14 bytes: the longest name a GSM alphabet entry holds.
        name = (f"{rng.choice(GIVEN)} {rng.choice(SURNAMES)} {rng.choice(SURNAMES)}" + " " * NAME_BYTES)
        name = name[:NAME_BYTES].rstrip()
        name += "-" * (NAME_BYTES - len(name))
    return name[:NAME_BYTES]


def chinese_name(rng, i):
    name = rng.choice(HANZI_SURNAMES) + "".join(rng.choice(HANZI_GIVEN) for _ in range(1 + i % 2))
    if i % 3 == 0:
        name += rng.choice(HANZI_WORDS)
    return name[:(NAME_BYTES - 1) // 2]


def mixed_name(rng, i):
    if i % 2:
        name = rng.choice(LATIN_TAGS) + " " + rng.choice(HANZI_WORDS)
    else:
        name = rng.choice(HANZI_SURNAMES) + rng.choice(HANZI_GIVEN) + " " + rng.choice(LATIN_TAGS)
    return name[:(NAME_BYTES - 1) // 2]


def number(rng, i):
    kind = i % 6
    if kind == 0:
        return "139%08d" % rng.randint(0, 99999999)                 # national mobile
    if kind == 1:
        return "010%08d" % rng.randint(0, 99999999)                 # national fixed line
    if kind == 2:
        return rng.choice(("10086", "10010", "95588", "12315"))      # service numbers
    if kind == 3:
        return "+86138%08d" % rng.randint(0, 99999999)              # international mobile
    if kind == 4:
        return "+%d%09d" % (rng.choice((1, 44, 49, 33, 852, 81)), rng.randint(0, 999999999))
    # International with an extension: all 20 digits.
    return "+%d" % rng.randint(10 ** (NUMBER_DIGITS - 1), 10 ** NUMBER_DIGITS - 1)


def entries(seed=11):
    rng = random.Random(seed)
    out = []
    for index in range(1, CAPACITY + 1):
        kind = rng.choices(("latin", "chinese", "mixed"), weights=(4, 4, 2))[0]
        name = {"latin": latin_name, "chinese": chinese_name, "mixed": mixed_name}[kind](rng, index)
        if alpha_bytes(name) > NAME_BYTES:
            raise SystemExit(f"name {name!r} takes {alpha_bytes(name)} bytes")
        out.append({"index": index, "name": name, "number": number(rng, index)})
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--default", default=DEFAULT_SCENARIO)
    args = parser.parse_args()
    scenario = base_scenario(args.default)
    sim = entries()
    books = [b for b in scenario.get("phonebooks", []) if b.get("name") != "SM"]
    scenario["phonebooks"] = [{"name": "SM", "capacity": CAPACITY, "numberLength": NUMBER_DIGITS,
                               "nameBytes": NAME_BYTES, "entries": sim}] + books
    write_scenario(scenario, args.out)
    ucs2 = sum(1 for e in sim if not is_gsm(e["name"]))
    full = sum(1 for e in sim if alpha_bytes(e["name"]) >= NAME_BYTES - 1)
    international = sum(1 for e in sim if e["number"].startswith("+"))
    print(f"{args.out}: {len(sim)} SIM contacts, {ucs2} of them with UCS-2 names, {full} names within a "
          f"byte of the limit, {international} international numbers")


if __name__ == "__main__":
    main()
