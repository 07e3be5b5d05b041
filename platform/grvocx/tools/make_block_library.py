#!/usr/bin/env python3
"""Writes the block library Blocchi.dxf (DXF R12): the unit and accessory symbols of a plan.

Sizes suit the wiring layout, whose nodes stand 2.5 units apart: a unit symbol is 1.6 x 0.5
around its insertion point, so that the bus lines leaving 0.3 below a node and the t-LAN
brackets coming down to 0.3 above it stay clear of the symbol; accessory symbols sit beside it
within 1.15 of the point (they are inserted at the unit's point), three a side, so that those of
neighbouring nodes never meet; the unit symbols carry the DIP-switch attribute "000000".

    python3 make_block_library.py > ../../../data/Blocchi/Blocchi.dxf
"""


def g(code, value):
    if isinstance(value, float):
        value = repr(round(value, 6))
    return f"{code}\n{value}\n"


def line(x1, y1, x2, y2):
    return g(0, "LINE") + g(8, "0") + g(10, x1) + g(20, y1) + g(30, 0) + g(11, x2) + g(21, y2) + g(31, 0)


def rect(x1, y1, x2, y2):
    return line(x1, y1, x2, y1) + line(x2, y1, x2, y2) + line(x2, y2, x1, y2) + line(x1, y2, x1, y1)


def circle(x, y, r):
    return g(0, "CIRCLE") + g(8, "0") + g(10, x) + g(20, y) + g(30, 0) + g(40, r)


def text(x, y, h, value):
    return g(0, "TEXT") + g(8, "0") + g(10, x) + g(20, y) + g(30, 0) + g(40, h) + g(1, value)


def attdef(x, y, h, tag, default):
    return (g(0, "ATTDEF") + g(8, "0") + g(10, x) + g(20, y) + g(30, 0) + g(40, h) + g(1, default)
            + g(3, "DIP switch") + g(2, tag) + g(70, 0))


def block(name, body, attributes=False):
    return (g(0, "BLOCK") + g(8, "0") + g(2, name) + g(70, 2 if attributes else 0) + g(10, 0) + g(20, 0)
            + g(30, 0) + g(3, name) + body + g(0, "ENDBLK") + g(8, "0"))


def unit(label, extra=""):
    body = rect(-0.8, -0.25, 0.8, 0.25) + extra + text(-0.72, 0.05, 0.13, label)
    return body + attdef(-0.4, -0.17, 0.13, "000000", "000000")


def accessory(x, y, label):
    # a small tag beside the unit: 0.3 x 0.15 with its letters
    return rect(x, y, x + 0.3, y + 0.15) + text(x + 0.03, y + 0.03, 0.09, label)


blocks = [
    block("TI", unit("TI", circle(0.55, 0.0, 0.17)), True),
    block("TE", unit("TE", line(0.35, -0.18, 0.72, 0.18) + line(0.35, 0.18, 0.72, -0.18)), True),
    block("PC", unit("PC", rect(0.35, -0.1, 0.72, 0.17) + line(0.45, -0.17, 0.62, -0.17)), True),
    block("Interfaccia", accessory(0.85, 0.1, "I")),
    block("InterfacciaT", accessory(0.85, -0.075, "IT")),
    block("InterfacciaM", accessory(0.85, -0.25, "IM")),
    block("SchedaValvole", accessory(-1.15, 0.1, "V")),
    block("SchedaSerialeCB", accessory(-1.15, -0.075, "CB")),
    block("SchedaSerialeRS485", accessory(-1.15, -0.25, "485")),
]

out = (g(0, "SECTION") + g(2, "HEADER") + g(9, "$ACADVER") + g(1, "AC1009") + g(0, "ENDSEC")
       + g(0, "SECTION") + g(2, "TABLES")
       + g(0, "TABLE") + g(2, "LTYPE") + g(70, 1) + g(0, "LTYPE") + g(2, "CONTINUOUS") + g(70, 0)
       + g(3, "Solid line") + g(72, 65) + g(73, 0) + g(40, 0.0) + g(0, "ENDTAB")
       + g(0, "TABLE") + g(2, "LAYER") + g(70, 1) + g(0, "LAYER") + g(2, "0") + g(70, 0) + g(62, 7)
       + g(6, "CONTINUOUS") + g(0, "ENDTAB")
       + g(0, "TABLE") + g(2, "STYLE") + g(70, 1) + g(0, "STYLE") + g(2, "STANDARD") + g(70, 0) + g(40, 0.0)
       + g(41, 1.0) + g(50, 0.0) + g(71, 0) + g(42, 0.2) + g(3, "txt") + g(4, "") + g(0, "ENDTAB")
       + g(0, "ENDSEC")
       + g(0, "SECTION") + g(2, "BLOCKS") + "".join(blocks) + g(0, "ENDSEC")
       + g(0, "SECTION") + g(2, "ENTITIES") + g(0, "ENDSEC") + g(0, "EOF"))
print(out, end="")
