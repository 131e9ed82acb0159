#!/usr/bin/env python3
"""Lists the resources of an NE library, read from the NE layout alone:
one line per resource, "TYPE ID OFFSET LENGTH TEXT", where TYPE and ID are
"#n" for an integer id (bit 15 cleared) or the name, OFFSET and LENGTH are
in bytes, and TEXT is the zero-terminated string behind the resource's
first word ("-" when it has no terminator). Prints "not NE" for a file that
is not an NE executable and "cut" when the table runs past the file."""
import struct
import sys


def name_at(data, table, off):
    if table + off >= len(data):
        raise IndexError
    n = data[table + off]
    return data[table + off + 1:table + off + 1 + n].decode("latin-1")


def ident(data, table, value):
    if value & 0x8000:
        return "#%d" % (value & 0x7FFF)
    return name_at(data, table, value)


def text_of(blob):
    body = blob[2:]
    end = body.find(b"\0")
    return "-" if end < 0 else body[:end].decode("latin-1")


def listing(data):
    if len(data) < 0x40 or data[:2] != b"MZ":
        return ["not NE"]
    (ne,) = struct.unpack_from("<I", data, 0x3C)
    if ne + 0x40 > len(data) or data[ne:ne + 2] != b"NE":
        return ["not NE"]
    (restab,) = struct.unpack_from("<H", data, ne + 0x24)
    table = ne + restab
    lines = []
    try:
        (shift,) = struct.unpack_from("<H", data, table)
        pos = table + 2
        while True:
            type_id, count = struct.unpack_from("<HH", data, pos)
            if type_id == 0:
                break
            pos += 8
            for _ in range(count):
                off, length, _flags, res_id = struct.unpack_from("<HHHH", data, pos)
                pos += 12
                start, size = off << shift, length << shift
                blob = data[start:start + size]
                lines.append("%s %s %d %d %s" % (ident(data, table, type_id), ident(data, table, res_id),
                                                 start, size, text_of(blob)))
    except (struct.error, IndexError):
        lines.append("cut")
    return lines


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        print("\n".join(listing(f.read())))
