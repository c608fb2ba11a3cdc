#!/usr/bin/env python3
"""Writes sample-cjk-font.pdf: one line of Chinese in a font the PDF names but does not embed
(STSong-Light, encoding UniGB-UCS2-H), as older Chinese PDF tools write them. Its text is read
only through Poppler's data files (the CMap and the Adobe-GB1 character collection)."""
import os

TEXT = "卷匣样本 黄河 下游"
codes = TEXT.encode("utf-16-be").hex().upper()
objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] "
    "/Resources << /Font << /F1 4 0 R >> >> /Contents 7 0 R >>",
    "<< /Type /Font /Subtype /Type0 /BaseFont /STSong-Light-UniGB-UCS2-H "
    "/Encoding /UniGB-UCS2-H /DescendantFonts [5 0 R] >>",
    "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /STSong-Light "
    "/CIDSystemInfo << /Registry (Adobe) /Ordering (GB1) /Supplement 2 >> "
    "/FontDescriptor 6 0 R >>",
    "<< /Type /FontDescriptor /FontName /STSong-Light /Flags 4 /FontBBox [0 -120 1000 880] "
    "/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 880 /StemV 80 >>",
]
content = f"BT /F1 12 Tf 10 50 Td <{codes}> Tj ET".encode()
out = bytearray(b"%PDF-1.4\n")
offsets = []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += f"{number} 0 obj {body} endobj\n".encode()
offsets.append(len(out))
out += f"7 0 obj << /Length {len(content)} >>\nstream\n".encode() + content
out += b"\nendstream endobj\n"
xref = len(out)
out += f"xref\n0 {len(offsets) + 1}\n0000000000 65535 f \n".encode()
for offset in offsets:
    out += f"{offset:010d} 00000 n \n".encode()
out += f"trailer << /Size {len(offsets) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample-cjk-font.pdf"), "wb") as f:
    f.write(out)
