"""Emulated instructions of a callgrind run, counted as calls of the opcode handlers.

  handler_calls.py CALLGRIND_OUT

Every instruction a core runs is one call through its dispatch table to a function of the
opcode table's `Execute<...>` template (the PC-Engine's and the FAMICOM's cpu_table.cpp), from
the run loop or the checked step; so the calls of those functions are the instructions run.
"""
import re
import sys

names = {}          # callgrind's compressed function ids
calls_to = {}       # function id -> calls counted
target = None
with open(sys.argv[1]) as out:
    for line in out:
        match = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line)
        if match:
            if match.group(2):
                names[match.group(1)] = match.group(2)
            target = match.group(1) if line.startswith("cfn=") else None
            continue
        if target is not None and line.startswith("calls="):
            calls_to[target] = calls_to.get(target, 0) + int(line.split()[0][6:])
            target = None
print(sum(count for id, count in calls_to.items() if "::Execute<" in names.get(id, "")))
