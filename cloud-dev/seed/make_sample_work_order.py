#!/usr/bin/env python3
"""Writes the demo contractor's sample work order: a one-page PDF whose text sits in a
Flate-compressed content stream, labelled the way a client's work order prints its fields."""
import sys
import zlib
from pathlib import Path

LINES = [
    "MUNICIPAL CORPORATION GURUGRAM - WORK ORDER",
    "Work Order No: WO-2026-031",
    "Work Order Date: 10/01/2026",
    "Client: Municipal Corporation Gurugram",
    "Head of Account: Civil Works - Parks",
    "Name of Work: Sector 45 Park Boundary and Walkway",
    "Location: Sector 45, Gurugram",
    "Description: Boundary wall, 1.2 km walkway and drainage",
    "Time of Completion: 6 months",
    "Tender Amount (Rs): 1875000.00",
    "Payment Terms: Running bills every month, 5% retention",
]


def escape(text: str) -> str:
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def build() -> bytes:
    ops = ["BT", "/F1 11 Tf", "14 TL", "50 780 Td"]
    for line in LINES:
        ops.append(f"({escape(line)}) Tj T*")
    ops.append("ET")
    content = zlib.compress("\n".join(ops).encode("latin-1"))
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


if __name__ == "__main__":
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("sample-work-order.pdf")
    target.write_bytes(build())
    print(target)
