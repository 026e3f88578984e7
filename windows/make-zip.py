#!/usr/bin/env python3
"""The download for Windows: KIVO.SPI, KIVO.SPH, the sample KIVO.INI, README.txt and
LICENSE.txt in one zip.

The same inputs give the same zip, byte for byte: the members come in a fixed order, all carry
the release's date (the newest entry of data/changelog) rather than the files' own, and none
carries the owner or permissions of the machine that made it. Text gets Windows line ends,
since Notepad on older Windows shows a file with bare line feeds as a single line.

    make-zip.py OUT.zip KIVO.SPI KIVO.SPH
"""
import email.utils
import os
import sys
import zipfile

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def release_date():
    """The date of the newest changelog entry, as the zip's (zone-less) fields."""
    with open(os.path.join(SOURCE, "data", "changelog"), encoding="utf-8") as changelog:
        for line in changelog:
            if line.startswith(" -- "):
                when = email.utils.parsedate_to_datetime(line.split(">", 1)[1].strip())
                return when.utctimetuple()[:6]
    sys.exit("make-zip.py: data/changelog has no ' -- NAME <MAIL>  DATE' line to date the zip by")


def windows_text(path):
    with open(path, "rb") as text:
        body = text.read().replace(b"\r\n", b"\n")
    if not body.endswith(b"\n"):
        body += b"\n"
    return body.replace(b"\n", b"\r\n")


def binary(path):
    with open(path, "rb") as file:
        return file.read()


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: make-zip.py OUT.zip KIVO.SPI KIVO.SPH")
    out, spi, sph = argv[1:]
    members = [
        ("KIVO.SPI", spi, binary),
        ("KIVO.SPH", sph, binary),
        ("KIVO.INI", os.path.join(SOURCE, "data", "windows", "KIVO.INI"), windows_text),
        ("README.txt", os.path.join(SOURCE, "data", "windows", "README.txt"), windows_text),
        ("LICENSE.txt", os.path.join(SOURCE, "LICENSE"), windows_text),
    ]
    for name, path, _ in members:
        if not os.path.isfile(path):
            sys.exit(f"make-zip.py: {path} (for {name}) is missing; './kivo.sh package' builds "
                     "both DLLs before it writes the zip")
    date = release_date()
    # Written beside the target and renamed, so a failed run leaves no half-written zip.
    partial = out + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name, path, read in members:
            info = zipfile.ZipInfo(name, date_time=date)
            info.create_system = 0  # MS-DOS attributes: none set, whatever made the zip
            info.external_attr = 0
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, read(path), compresslevel=9)
    os.replace(partial, out)


if __name__ == "__main__":
    main(sys.argv)
