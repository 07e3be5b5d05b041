#!/usr/bin/env python3
"""Other readers must accept the engine's files: python3-dbf opens every layer table and sees
the same records, python3-ezdxf audits the exported DXF and finds the expected entities.

usage: check_independent_readers.py <grvtool> <Blocchi.dxf>     (exit 77: readers missing)
"""
import os
import subprocess
import sys
import tempfile

try:
    import dbf
    import ezdxf
    from ezdxf import recover
except ImportError as e:
    print(f"skipped: {e}")
    sys.exit(77)

UNITS, LINES, ROOMS, TEXTS = 12, 9, 4, 5


def main():
    tool, library = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        base = os.path.join(tmp, "L0000001")
        subprocess.run([tool, "sheet", base, library, str(UNITS), str(LINES), str(ROOMS), str(TEXTS)], check=True)

        expected = {  # live records per table
            "_Blocchi": None,  # block definitions plus 3 per unit
            "_CBas": LINES,
            "_Loc": ROOMS * 5,  # a polygon record and four vertices each
            "_Etichette": TEXTS,
        }
        for suffix, count in expected.items():
            table = dbf.Table(base + suffix + ".dbf")
            table.open()
            names = table.field_names
            for field in ("section", "descr", "vx1", "vy1", "vx2", "vy2", "rad", "text", "id"):
                assert field in names, f"{suffix}: field {field} missing"
            rows = [r for r in table]
            if count is not None:
                assert len(rows) == count, f"{suffix}: {len(rows)} records, expected {count}"
            if suffix == "_Blocchi":
                inserts = [r for r in rows if r.section == "E" and r.descr.strip() == "INSERT"]
                dips = [r for r in rows if r.section == "E" and r.descr.strip() == "000000"]
                assert len(inserts) == 2 * UNITS, len(inserts)
                assert len(dips) == UNITS and all(r.text.strip() in ("010101", "101010") for r in dips)
            if suffix == "_Loc":
                polygons = [r for r in rows if r.section == "E"]
                assert all(abs(r.vy2 - polygons[0].vy2) < 1e-9 and r.vy2 > 0 for r in polygons)
            table.close()

        out = os.path.join(tmp, "plan.dxf")
        subprocess.run([tool, "export", out, base + "_Blocchi", base + "_CBas", base + "_Loc", base + "_Etichette"],
                       check=True)
        doc, auditor = recover.readfile(out)
        auditor = doc.audit()
        assert not auditor.has_errors, [str(e) for e in auditor.errors]
        msp = doc.modelspace()
        counts = {}
        for e in msp:
            counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
        want = {"INSERT": 2 * UNITS, "LINE": LINES, "POLYLINE": ROOMS, "TEXT": TEXTS}
        assert counts == want, f"entities {counts}, expected {want}"
        attribs = [a for i in msp.query("INSERT") for a in i.attribs]
        assert len(attribs) == UNITS and all(a.dxf.tag == "000000" for a in attribs)
        for name in ("TI", "TE", "PC", "Interfaccia", "InterfacciaT", "InterfacciaM", "SchedaValvole",
                     "SchedaSerialeCB", "SchedaSerialeRS485"):
            assert name in doc.blocks, f"block {name} missing"

        round_trip(tool, tmp)
    print("independent readers agree")


def round_trip(tool, tmp):
    """A drawing made by another writer goes through grvtool import and export: its polylines
    come back as polylines with the same vertices, its lines, circles and texts as they were."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    open_pts = [(0, 0), (4, 0), (4, 3), (7.5, 3)]
    closed_pts = [(10, 0), (14, 0), (14, 3)]
    msp.add_lwpolyline(open_pts, dxfattribs={"layer": "Open"})
    msp.add_lwpolyline(closed_pts, close=True, dxfattribs={"layer": "Closed"})
    msp.add_line((0, 10), (5, 10), dxfattribs={"layer": "Lines"})
    msp.add_circle((3, 3), 1.5, dxfattribs={"layer": "Lines"})
    msp.add_text("hello", dxfattribs={"layer": "Texts", "height": 0.5, "insert": (1, 2)})
    src = os.path.join(tmp, "other.dxf")
    doc.saveas(src)

    base = os.path.join(tmp, "imported")
    subprocess.run([tool, "import", src, base], check=True)
    table = dbf.Table(base + ".dbf")
    table.open()
    segments = [r for r in table if r.descr.strip() == "POLYLINE"]
    assert len(segments) == (len(open_pts) - 1) + len(closed_pts), len(segments)
    table.close()

    out = os.path.join(tmp, "round.dxf")
    subprocess.run([tool, "export", out, base], check=True)
    back, auditor = recover.readfile(out)
    assert not back.audit().has_errors
    found = {}
    for e in back.modelspace():
        found.setdefault(e.dxftype(), []).append(e)
    assert sorted(found) == ["CIRCLE", "LINE", "POLYLINE", "TEXT"], sorted(found)
    polylines = {p.dxf.layer: p for p in found["POLYLINE"]}
    for layer, pts, closed in (("Open", open_pts, False), ("Closed", closed_pts, True)):
        p = polylines[layer]
        assert p.is_closed == closed, layer
        assert [tuple(v.dxf.location)[:2] for v in p.vertices] == pts, layer
    assert found["TEXT"][0].dxf.text == "hello"
    assert tuple(found["LINE"][0].dxf.end)[:2] == (5, 10)


if __name__ == "__main__":
    main()
