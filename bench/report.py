"""Turns the measurements of bench/run.sh into the results table (Markdown).

    report.py NOW_FOLDER [BEFORE_FOLDER BEFORE_NAME]

Each folder holds bench.json, callgrind.txt, busy.txt and memory.txt of one build (busy.txt may
be missing or empty: an older build's bench program may not run cartridge files). With a second folder,
every figure shows the earlier build's figure beside it.
"""
import json
import platform
import sys

CONSOLES = {"pce": "PC-Engine", "famicom": "FAMICOM", "gameboy": "GAMEBOY",
            "superfamicom": "SUPER FAMICOM"}


def read_rows(folder):
    bench = json.load(open(f"{folder}/bench.json"))
    callgrind = [line.rstrip("\n").split("\t") for line in open(f"{folder}/callgrind.txt")
                 if line.strip()]
    memory = [line.rstrip("\n").split("\t") for line in open(f"{folder}/memory.txt")
              if line.strip()]
    try:
        busy = [line.rstrip("\n").split("\t") for line in open(f"{folder}/busy.txt")
                if line.strip()]
    except FileNotFoundError:
        busy = []
    rows = {}
    for cart, first, first_calls, second, second_calls in busy:
        rows.setdefault("busy", {})[cart.split("/")[-1]] = (
            (int(second) - int(first)) / (int(second_calls) - int(first_calls)))
    for result in bench["benchmarks"]:
        if result.get("error_occurred"):
            continue
        kind, rest = result["name"].split("/", 1)
        if kind == "picture":
            folder_name, cart = rest.split("/", 1)
            row = rows.setdefault(CONSOLES.get(folder_name, folder_name), {})
            row.setdefault("pictures", {})[cart] = result["real_time"]
        elif kind == "full-picture":
            folder_name, cart = rest.split("/", 1)
            row = rows.setdefault(CONSOLES.get(folder_name, folder_name), {})
            row.setdefault("full", {})[cart] = result["real_time"]
        elif kind == "frames":
            rows.setdefault(rest, {})["frames"] = result["frames/s"]
        elif kind == "threads":
            threads = int(rest.split("threads:")[1])
            rows.setdefault("threads", {})[threads] = result["items_per_second"]
    for console, first, second, per_frame in callgrind:
        rows.setdefault(console, {})["host"] = (int(second) - int(first)) / (100 * float(per_frame))
    for cart, kb in memory:
        if kb.isdigit():
            console = CONSOLES.get(cart.split("/")[1], cart.split("/")[1])
            rows.setdefault(console, {}).setdefault("memory", {})[cart.split("/")[-1]] = int(kb)
    return rows


def figure(now, before, text):
    """`text` of the figure, then the earlier one in brackets when there is one."""
    if now is None:
        return "-"
    return text(now) if before is None else f"{text(now)} (was {text(before)})"


now = read_rows(sys.argv[1])
before = read_rows(sys.argv[2]) if len(sys.argv) > 3 else {}
model = "unknown"
for line in open("/proc/cpuinfo"):
    if line.startswith("model name"):
        model = line.split(":", 1)[1].strip()
        break

print("# Benchmark results")
print()
print(f"Machine: {model}, {platform.machine()}; produced by `bench/run.sh`.", end="")
if before:
    print(f" Figures in brackets: build {sys.argv[3]}, measured in the same run.")
else:
    print()
print()
print("| console | ms per picture (demo cartridge) | frames/s, drawing skipped | "
      "host instructions per emulated instruction | peak resident memory per picture |")
print("|---|---|---|---|---|")
for console in ["PC-Engine", "FAMICOM", "GAMEBOY", "SUPER FAMICOM"]:
    row, old = now.get(console, {}), before.get(console, {})
    pictures = ", ".join(
        f"{figure(ms, old.get('pictures', {}).get(cart), lambda v: f'{v:.2f}')} ({cart})"
        for cart, ms in row.get("pictures", {}).items()) or "-"
    frames = figure(row.get("frames"), old.get("frames"), lambda v: f"{v:,.0f}")
    host = figure(row.get("host"), old.get("host"), lambda v: f"{v:.1f}")
    mem = ", ".join(
        f"{figure(kb, old.get('memory', {}).get(cart), lambda v: f'{v / 1024:.1f} MB')} ({cart})"
        for cart, kb in row.get("memory", {}).items()) or "-"
    print(f"| {console} | {pictures} | {frames} | {host} | {mem} |")

full = [(console, cart, ms) for console in ["PC-Engine", "FAMICOM", "GAMEBOY", "SUPER FAMICOM"]
        for cart, ms in now.get(console, {}).get("full", {}).items()]


def full_text(console, cart, ms):
    """The full picture's time against the plug-in picture's, each with its earlier figure."""
    old = before.get(console, {})
    plugin = now[console].get("pictures", {}).get(cart, float("nan"))
    return (f"{figure(ms, old.get('full', {}).get(cart), lambda v: f'{v:.2f}')} against "
            f"{figure(plugin, old.get('pictures', {}).get(cart), lambda v: f'{v:.2f}')} ({cart})")


if full:
    print()
    print("The `kivo` tool's full picture (`--picture full`), in ms per picture, against the "
          "plug-in's picture of the same cartridge in the same run: " + ", ".join(
              full_text(console, cart, ms) for console, cart, ms in full) + ".")

busy = now.get("busy", {})
if busy:
    old = before.get("busy", {})
    print()
    print("Host instructions per emulated instruction on the busy programs (bench/busy, a C "
          "program that computes through every frame, emulated instructions counted as handler "
          "calls): " + ", ".join(
              f"{figure(value, old.get(cart), lambda v: f'{v:.1f}')} ({cart})"
              for cart, value in busy.items()) + ".")

threads = now.get("threads", {})
if 1 in threads and 2 in threads:
    old = before.get("threads", {})
    print()
    print("Pictures per second of one process, every demo cartridge in turn on each thread: "
          f"{figure(threads[1], old.get(1), lambda v: f'{v:.0f}')} on one thread, "
          f"{figure(threads[2], old.get(2), lambda v: f'{v:.0f}')} on two "
          f"({threads[2] / threads[1]:.2f} times one thread).")
