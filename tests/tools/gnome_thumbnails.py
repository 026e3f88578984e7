"""GNOME's own thumbnail code on cartridges, as Files runs it.

  gnome_thumbnails.py THUMBNAILER_ENTRY FILE...

First every file's MIME type, as the installed shared-mime-info database names it, must be in
the entry's MimeType list; then GnomeDesktop's thumbnail factory must make a thumbnail of each
file at the normal size (128) whose longer side is 128 pixels or the picture's own size.
Prints one line per failure and exits 1 if there was any.
"""
import sys

import gi

gi.require_version("GnomeDesktop", "3.0")
from gi.repository import Gio, GLib, GnomeDesktop  # noqa: E402

NORMAL_SIZE = 128


def main(entry, files):
    with open(entry, encoding="utf-8") as text:
        listed = next(line for line in text if line.startswith("MimeType="))
    registered = set(filter(None, listed.strip().split("=", 1)[1].split(";")))
    factory = GnomeDesktop.DesktopThumbnailFactory.new(GnomeDesktop.DesktopThumbnailSize.NORMAL)
    failures = 0
    for path in files:
        file = Gio.File.new_for_path(path)
        mime = file.query_info("standard::content-type", 0, None).get_content_type()
        if mime not in registered:
            print(f"FAILED: {path}: its type {mime} is not in {entry}")
            failures += 1
            continue
        try:
            thumbnail = factory.generate_thumbnail(file.get_uri(), mime)
        except GLib.Error as error:
            print(f"FAILED: {path} ({mime}): {error.message}")
            failures += 1
            continue
        if thumbnail is None or max(thumbnail.get_width(), thumbnail.get_height()) != NORMAL_SIZE:
            size = f"{thumbnail.get_width()}x{thumbnail.get_height()}" if thumbnail else "none"
            print(f"FAILED: {path}: thumbnail {size}, not {NORMAL_SIZE} on its longer side")
            failures += 1
        else:
            print(f"{path}: {mime}, {thumbnail.get_width()}x{thumbnail.get_height()}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
