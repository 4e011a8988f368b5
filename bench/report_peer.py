#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The peer of report_bench.sh: python3-reportlab's canvas draws a band report (labels, fields,
# system dates, lines and frames of its detail band, one placement per record) from the
# declaration table of an application folder's SQLite database, with DejaVu embedded.
# Usage: report_peer.py REPORT.QR2 DATABASE.sqlite OUT.pdf
import datetime
import sqlite3
import sys
import xml.etree.ElementTree as ET

from reportlab.lib.colors import HexColor
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONTS = "/usr/share/fonts/truetype/dejavu/"
pdfmetrics.registerFont(TTFont("DejaVuSans", FONTS + "DejaVuSans.ttf"))
pdfmetrics.registerFont(TTFont("DejaVuSans-Bold", FONTS + "DejaVuSans-Bold.ttf"))

MONTHS = ["Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"]


def spanish(value, decimals):
    text = f"{value:,.{decimals}f}"
    return text.replace(",", "_").replace(".", ",").replace("_", ".")


def formatted(value, mask):
    if value is None or value == "":
        return ""
    if isinstance(value, float) or isinstance(value, int):
        decimals = len(mask.split(".")[1]) if "." in mask else 0
        return spanish(float(value), decimals) if "," in mask else (
            f"{float(value):.{decimals}f}".replace(".", ","))
    if mask.startswith("dd/") and len(value) >= 10:
        return f"{value[8:10]}/{value[5:7]}/{value[0:4]}"
    return str(value)


def full_name(row, given, first, second):
    return " ".join((row[given] or "", row[first] or "", row[second] or "")).strip()


def derived(row):
    values = dict(row)
    values["total"] = round(sum(row[m] or 0 for m in MONTHS), 2)
    values["isatisfecho"] = round(sum(row[f] or 0 for f in ("Insc", "Mens", "Fijos", "Come")), 2)
    values["ncompleton"] = full_name(row, "nombren", "1apell", "2apell")
    values["ncompletop"] = full_name(row, "nombrep", "1apellp", "2apellp")
    values["ncompletom"] = full_name(row, "nombrem", "1apellm", "2apellm")
    return values


def elements(report):
    root = ET.parse(report).getroot()
    page = root.find("page")
    left = float(page.get("margin-left", "15")) * mm
    top = float(page.get("margin-top", "15")) * mm
    band = next(b for b in root.iter("band") if b.get("type") == "detail")
    out = []
    for e in band:
        g = [float(e.get(k, "0")) * mm for k in ("x", "y", "width", "height")]
        bold = e.get("bold") == "true"
        out.append({
            "kind": e.tag, "x": left + g[0], "y": top + g[1], "w": g[2], "h": g[3],
            "text": (e.text or "").strip(), "name": e.get("name", ""),
            "expression": e.get("expression", ""),
            "format": e.get("format", ""), "font": "DejaVuSans-Bold" if bold else "DejaVuSans",
            "size": float(e.get("font-size", "9")), "align": (e.get("align") or "left middle"),
            "wrap": e.get("wrap") == "true", "color": HexColor(e.get("color", "#000000")),
            "pen": float(e.get("pen-width", "0.2")) * mm})
    return out


def draw_text(c, page_height, e, text):
    c.setFont(e["font"], e["size"])
    c.setFillColor(e["color"])
    size = e["size"]
    lines = [text]
    if e["wrap"]:
        lines, line = [], ""
        for word in text.split():
            trial = (line + " " + word).strip()
            if line and pdfmetrics.stringWidth(trial, e["font"], size) > e["w"]:
                lines.append(line)
                line = word
            else:
                line = trial
        lines.append(line)
    leading = size * 1.17
    block = leading * len(lines)
    if "middle" in e["align"]:
        y = e["y"] + (e["h"] - block) / 2
    elif "bottom" in e["align"]:
        y = e["y"] + e["h"] - block
    else:
        y = e["y"]
    for line in lines:
        baseline = page_height - y - size * 0.93
        if "center" in e["align"]:
            c.drawCentredString(e["x"] + e["w"] / 2, baseline, line)
        elif "right" in e["align"]:
            c.drawRightString(e["x"] + e["w"], baseline, line)
        else:
            c.drawString(e["x"], baseline, line)
        y += leading


def main():
    report, database, pdf = sys.argv[1:4]
    shapes = elements(report)
    width, height = 210 * mm, 297 * mm
    c = canvas.Canvas(pdf, pagesize=(width, height))
    c.setTitle("Certificado")
    today = datetime.date.today().strftime("%d/%m/%Y")
    db = sqlite3.connect(database)
    db.row_factory = sqlite3.Row
    for row in db.execute('SELECT * FROM aeat2018 ORDER BY "Codnin"'):
        values = derived(row)
        for e in shapes:
            kind = e["kind"]
            if kind == "label":
                draw_text(c, height, e, e["text"])
            elif kind == "field":
                draw_text(c, height, e, formatted(values.get(e["name"]), e["format"]))
            elif kind == "expression":
                # The certificate's expressions are "field || 0".
                field, _, fallback = e["expression"].partition("||")
                value = values.get(field.strip()) or float(fallback or 0)
                draw_text(c, height, e, formatted(value, e["format"]))
            elif kind == "system":
                draw_text(c, height, e, today)
            elif kind in ("line", "rect"):
                c.setStrokeColor(e["color"])
                c.setLineWidth(e["pen"])
                if kind == "line":
                    c.line(e["x"], height - e["y"], e["x"] + e["w"], height - e["y"] - e["h"])
                else:
                    c.rect(e["x"], height - e["y"] - e["h"], e["w"], e["h"])
        c.showPage()
    c.save()


main()
