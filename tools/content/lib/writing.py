"""Where the generators write, and how. With CHASERUN_CONTENT_CHECK=1 (tools/content/all --check)
nothing is written: each file is compared with the committed one, and `run` fails naming those
that differ, are missing, or would be removed."""
import json
import os
import struct
import sys
import zlib

RESOURCES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "resources"))
CHECK = os.environ.get("CHASERUN_CONTENT_CHECK") == "1"
_written = set()
_faults = []


def resource(*parts):
    return os.path.join(RESOURCES, *parts)


def write_bytes(path, data):
    path = os.path.normpath(path)
    _written.add(path)
    if CHECK:
        try:
            with open(path, "rb") as f:
                if f.read() != data:
                    _faults.append("differs: " + path)
        except FileNotFoundError:
            _faults.append("missing: " + path)
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_json(path, data, compact=False, ascii=False):
    """Indented by one (compact: on one line), with a newline at the end."""
    text = json.dumps(data) if compact else json.dumps(data, indent=1, ensure_ascii=ascii)
    write_bytes(path, (text + "\n").encode("utf-8"))


def png(w, h, rows):
    """An 8-bit RGBA PNG of `rows`: the scan lines, each a filter byte and w pixels."""
    def chunk(tag, data):
        c = tag + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def prune(folder, ending, keep=()):
    """Removes the files of `folder` with that ending that this run did not write (and are not
    named, without the ending, in `keep`): the folder holds only what the generator makes."""
    if not os.path.isdir(folder):
        return
    for f in sorted(os.listdir(folder)):
        path = os.path.normpath(os.path.join(folder, f))
        if f.endswith(ending) and path not in _written and f[:-len(ending)] not in keep:
            if CHECK:
                _faults.append("not made (would be removed): " + path)
            else:
                os.remove(path)


def run(main):
    """Runs a generator's main; in check mode, fails when the committed content is not what it makes."""
    main()
    if CHECK and _faults:
        for fault in _faults:
            print(os.path.basename(sys.argv[0]) + ": " + fault, file=sys.stderr)
        sys.exit(1)
