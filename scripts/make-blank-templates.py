#!/usr/bin/env python3
"""Writes the blank Office Open XML templates resources/SysFile/Blank.docx and Blank.xlsx.

Each is the smallest package the two office suites open without a repair prompt: the content
types, the package relationship, and one empty body (a Word document of one empty paragraph
on an A4 page; an Excel workbook of one empty sheet "Sheet1" with the one cell style a
workbook needs). The parts are stored deflated in a fixed order with a fixed date, so that
running the script again gives the same bytes. The files are kept in the repository; run
this only to change them.
"""
import pathlib
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent / "resources" / "SysFile"
XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
DOC_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
CT = "application/vnd.openxmlformats-officedocument"


def content_types(overrides):
    parts = "".join(f'<Override PartName="{name}" ContentType="{kind}"/>' for name, kind in overrides)
    return (XML + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>' + parts + "</Types>")


def relationships(targets):
    rels = "".join(f'<Relationship Id="rId{i}" Type="{DOC_REL}/{kind}" Target="{target}"/>'
                   for i, (kind, target) in enumerate(targets, 1))
    return XML + f'<Relationships xmlns="{PKG_REL}">' + rels + "</Relationships>"


DOCX = [
    ("[Content_Types].xml",
     content_types([("/word/document.xml", CT + ".wordprocessingml.document.main+xml")])),
    ("_rels/.rels", relationships([("officeDocument", "word/document.xml")])),
    ("word/document.xml",
     XML + '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">'
     '<w:body><w:p/><w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
     '<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800" w:header="851" '
     'w:footer="992" w:gutter="0"/></w:sectPr></w:body></w:document>'),
]

SML = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
XLSX = [
    ("[Content_Types].xml",
     content_types([("/xl/workbook.xml", CT + ".spreadsheetml.sheet.main+xml"),
                    ("/xl/worksheets/sheet1.xml", CT + ".spreadsheetml.worksheet+xml"),
                    ("/xl/styles.xml", CT + ".spreadsheetml.styles+xml")])),
    ("_rels/.rels", relationships([("officeDocument", "xl/workbook.xml")])),
    ("xl/workbook.xml",
     XML + f'<workbook xmlns="{SML}" xmlns:r="{DOC_REL}">'
     '<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>'),
    ("xl/_rels/workbook.xml.rels",
     relationships([("worksheet", "worksheets/sheet1.xml"), ("styles", "styles.xml")])),
    ("xl/worksheets/sheet1.xml", XML + f'<worksheet xmlns="{SML}"><sheetData/></worksheet>'),
    ("xl/styles.xml",
     XML + f'<styleSheet xmlns="{SML}">'
     '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
     '<fills count="2"><fill><patternFill patternType="none"/></fill>'
     '<fill><patternFill patternType="gray125"/></fill></fills>'
     '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
     '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
     '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>'
     '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
     "</styleSheet>"),
]


def write(name, parts):
    with zipfile.ZipFile(ROOT / name, "w") as package:
        for part, text in parts:
            info = zipfile.ZipInfo(part, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            package.writestr(info, text.encode("utf-8"))


write("Blank.docx", DOCX)
write("Blank.xlsx", XLSX)
