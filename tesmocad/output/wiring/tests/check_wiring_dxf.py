#!/usr/bin/env python3
"""Reads an exported wiring diagram with ezdxf, audits it and prints what its model space
holds: one line per kind ("INSERT <block>", "LINE", "TEXT") and per DIP-switch value
("ATTRIB <text>") with its count, sorted.

usage: check_wiring_dxf.py <file.dxf>        (exit 77: ezdxf missing)
"""
import collections
import sys

try:
    import ezdxf
except ImportError as e:
    print(f"skipped: {e}")
    sys.exit(77)


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    if auditor.has_errors:
        for error in auditor.errors:
            print("audit:", error.message)
        return 1
    counts = collections.Counter()
    for entity in doc.modelspace():
        if entity.dxftype() == "INSERT":
            counts["INSERT " + entity.dxf.name] += 1
            for attrib in entity.attribs:
                counts["ATTRIB " + attrib.dxf.text] += 1
        else:
            counts[entity.dxftype()] += 1
    for key in sorted(counts):
        print(key, counts[key])
    return 0


if __name__ == "__main__":
    sys.exit(main())
