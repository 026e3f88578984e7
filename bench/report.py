"""Turns the measurements of bench/run.sh into the results table (Markdown)."""
import json
import platform
import sys

bench = json.load(open(sys.argv[1]))
callgrind = [line.rstrip("\n").split("\t") for line in open(sys.argv[2]) if line.strip()]
memory = [line.rstrip("\n").split("\t") for line in open(sys.argv[3]) if line.strip()]

model = "unknown"
for line in open("/proc/cpuinfo"):
    if line.startswith("model name"):
        model = line.split(":", 1)[1].strip()
        break

CONSOLES = {"pce": "PC-Engine", "famicom": "FAMICOM", "gameboy": "GAMEBOY",
            "superfamicom": "SUPER FAMICOM"}
rows = {}
for result in bench["benchmarks"]:
    name = result["name"]
    if result.get("error_occurred"):
        continue
    kind, rest = name.split("/", 1)
    if kind == "picture":
        folder, cart = rest.split("/", 1)
        row = rows.setdefault(CONSOLES.get(folder, folder), {})
        row.setdefault("pictures", []).append((cart, result["real_time"]))
    elif kind == "frames":
        row = rows.setdefault(rest, {})
        row["frames"] = result["frames/s"]
for console, first, second, per_frame in callgrind:
    instructions = (int(second) - int(first)) / (100 * float(per_frame))
    rows.setdefault(console, {})["host"] = instructions
for cart, kb in memory:
    folder = cart.split("/")[1]
    rows.setdefault(CONSOLES.get(folder, folder), {}).setdefault("memory", []).append(
        (cart.split("/")[-1], kb))

print("# Benchmark results")
print()
print(f"Machine: {model}, {platform.machine()}; produced by `bench/run.sh`.")
print()
print("| console | ms per picture (demo cartridge) | frames/s, drawing skipped | "
      "host instructions per emulated instruction | peak resident memory per picture |")
print("|---|---|---|---|---|")
for console in ["PC-Engine", "FAMICOM", "GAMEBOY", "SUPER FAMICOM"]:
    row = rows.get(console, {})
    pictures = ", ".join(f"{ms:.2f} ({cart})" for cart, ms in row.get("pictures", [])) or "-"
    frames = f"{row['frames']:,.0f}" if "frames" in row else "-"
    host = f"{row['host']:.1f}" if "host" in row else "-"
    mem = ", ".join(f"{int(kb) / 1024:.1f} MB ({cart})" for cart, kb in row.get("memory", [])
                    if kb.isdigit()) or "-"
    print(f"| {console} | {pictures} | {frames} | {host} | {mem} |")
