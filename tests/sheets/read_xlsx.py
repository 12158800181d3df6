# Dumps an .xlsx as JSON for the sheet tests: every cell with a value or a
# border (with its type and number format), the merges, row heights, column
# widths, the pictures' anchors and the page setup.
import json
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl
from openpyxl.utils import get_column_letter


def side(s):
    return s.style if s is not None and s.style else None


NS = {
    "xdr": "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "rel": "http://schemas.openxmlformats.org/package/2006/relationships",
}


def rels(z, part):
    d, f = posixpath.split(part)
    name = posixpath.join(d, "_rels", f + ".rels")
    if name not in z.namelist():
        return {}
    root = ET.fromstring(z.read(name))
    return {r.get("Id"): posixpath.normpath(posixpath.join(d, r.get("Target")))
            for r in root.findall("rel:Relationship", NS)}


# openpyxl keeps pictures only with Pillow installed; read the drawing parts
# of the package directly instead.
def pictures(path, index):
    z = zipfile.ZipFile(path)
    wbrels = rels(z, "xl/workbook.xml")
    wb = ET.fromstring(z.read("xl/workbook.xml"))
    sheets = wb.find("{http://schemas.openxmlformats.org/spreadsheetml/2006/main}sheets")
    rid = sheets[index].get("{%s}id" % NS["r"])
    sheet_part = wbrels[rid]
    out = []
    for target in rels(z, sheet_part).values():
        if "drawings/" not in target:
            continue
        drels = rels(z, target)
        root = ET.fromstring(z.read(target))
        for anchor in root:
            frm = anchor.find("xdr:from", NS)
            to = anchor.find("xdr:to", NS)
            pic = anchor.find("xdr:pic", NS)
            if frm is None or pic is None:
                continue
            ext = pic.find("xdr:spPr/a:xfrm/a:ext", NS)
            blip = pic.find("xdr:blipFill/a:blip", NS)
            media = drels.get(blip.get("{%s}embed" % NS["r"]), "")
            out.append({
                "col": int(frm.find("xdr:col", NS).text) + 1,
                "row": int(frm.find("xdr:row", NS).text) + 1,
                "colOff": int(frm.find("xdr:colOff", NS).text),
                "rowOff": int(frm.find("xdr:rowOff", NS).text),
                "toCol": int(to.find("xdr:col", NS).text) + 1 if to is not None else None,
                "toRow": int(to.find("xdr:row", NS).text) + 1 if to is not None else None,
                "toColOff": int(to.find("xdr:colOff", NS).text) if to is not None else None,
                "toRowOff": int(to.find("xdr:rowOff", NS).text) if to is not None else None,
                "width": int(ext.get("cx")),
                "height": int(ext.get("cy")),
                "format": posixpath.splitext(media)[1].lstrip("."),
                "bytes": len(z.read(media)) if media in z.namelist() else 0,
            })
    return out


def dump(path):
    wb = openpyxl.load_workbook(path)
    out = []
    for ws in wb.worksheets:
        cells = {}
        for row in ws.iter_rows():
            for c in row:
                b = c.border
                edges = [side(b.left), side(b.top), side(b.bottom), side(b.right)]
                fill = c.fill.fgColor.rgb if c.fill is not None and c.fill.fill_type == "solid" else None
                if c.value is None and not any(edges) and fill is None:
                    continue
                cells[c.coordinate] = {
                    "value": c.value,
                    "borders": edges,
                    "fill": fill,
                    "h": c.alignment.horizontal,
                    "v": c.alignment.vertical,
                    "fontColor": c.font.color.rgb if c.font is not None and c.font.color is not None else None,
                    "fontSize": c.font.sz if c.font is not None else None,
                    "type": c.data_type,
                    "format": c.number_format,
                }
        images = pictures(path, wb.worksheets.index(ws))
        out.append({
            "title": ws.title,
            "cells": cells,
            "merges": sorted(str(r) for r in ws.merged_cells.ranges),
            "rows": {str(k): v.height for k, v in ws.row_dimensions.items() if v.height is not None},
            "widths": {k: v.width for k, v in ws.column_dimensions.items() if v.customWidth},
            "images": images,
            "page": {
                "paper": ws.page_setup.paperSize,
                "orientation": ws.page_setup.orientation,
                "fitToPage": bool(ws.sheet_properties.pageSetUpPr is not None
                                  and ws.sheet_properties.pageSetUpPr.fitToPage),
                # OOXML defaults: one page wide, as many pages down as given (1)
                "fitToWidth": 1 if ws.page_setup.fitToWidth is None else ws.page_setup.fitToWidth,
                "fitToHeight": ws.page_setup.fitToHeight,
                "titleRows": ws.print_title_rows,
                "footer": {part: getattr(ws.oddFooter, part).text
                           for part in ("left", "center", "right")},
            },
        })
    return out


json.dump(dump(sys.argv[1]), sys.stdout, ensure_ascii=False, default=str)
