#!/usr/bin/env python3
"""Checks the download for Windows as a user gets it: the five members in their order, the
32-bit plug-in a 32-bit DLL and the 64-bit one a 64-bit DLL, one time stamp for all, text with
Windows line ends only, the README within 78 columns, and LICENSE.txt the repository's licence.
'./kivo.sh package' runs it on the zip it writes; the Windows builds it needs are not part of
the release preset's tests.

    check-zip.py ZIP
"""
import os
import subprocess
import sys
import tempfile
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MEMBERS = ["KIVO.SPI", "KIVO.SPH", "KIVO.INI", "README.txt", "LICENSE.txt"]
TEXT = ["KIVO.INI", "README.txt", "LICENSE.txt"]
# Member, the binutils that read it, and the object format it must have.
DLLS = [("KIVO.SPI", "i686-w64-mingw32-objdump", "pei-i386"),
        ("KIVO.SPH", "x86_64-w64-mingw32-objdump", "pei-x86-64")]


def dll_problem(name, data, objdump, kind):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, name)
        with open(path, "wb") as file:
            file.write(data)
        try:
            result = subprocess.run([objdump, "-p", path], capture_output=True, text=True)
        except FileNotFoundError:
            return f"{objdump} is missing: run './kivo.sh setup' as root"
    if result.returncode != 0:
        return f"{objdump} cannot read it: {result.stderr.strip()}"
    if f"file format {kind}" not in result.stdout:
        found = [line for line in result.stdout.splitlines() if "file format" in line]
        return f"not {kind}: {found[0].strip() if found else 'no file format line'}"
    # objdump lists the header's characteristics one to a line, tab-indented.
    if "\n\tDLL\n" not in result.stdout:
        return "a program, not a DLL"
    return None


def text_problem(name, data):
    if not data.endswith(b"\r\n"):
        return "the last line has no Windows line end"
    if data.count(b"\n") != data.count(b"\r\n") or data.count(b"\r") != data.count(b"\r\n"):
        return "line ends other than CR LF"
    if name == "README.txt":
        long_lines = [number for number, line in enumerate(data.split(b"\r\n"), 1)
                      if len(line.decode("utf-8")) > 78]
        if long_lines:
            return f"lines over 78 columns: {long_lines}"
    if name == "LICENSE.txt":
        with open(os.path.join(SOURCE, "LICENSE"), "rb") as licence:
            if data.replace(b"\r\n", b"\n") != licence.read():
                return "not the text of LICENSE"
    return None


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: check-zip.py ZIP")
    problems = []
    with zipfile.ZipFile(argv[1]) as archive:
        names = archive.namelist()
        if names != MEMBERS:
            problems.append(f"members {names}, expected {MEMBERS} in that order")
        stamps = {info.date_time for info in archive.infolist()}
        if len(stamps) != 1:
            problems.append(f"several time stamps {sorted(stamps)}: the zip depends on file dates")
        for name, objdump, kind in DLLS:
            if name in names:
                problem = dll_problem(name, archive.read(name), objdump, kind)
                if problem:
                    problems.append(f"{name}: {problem}")
        for name in TEXT:
            if name in names:
                problem = text_problem(name, archive.read(name))
                if problem:
                    problems.append(f"{name}: {problem}")
    for problem in problems:
        print(f"check-zip.py: {argv[1]}: {problem}", file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main(sys.argv)
