#!/usr/bin/python3
"""The invoice's item table as a ReportLab platypus table (repeatRows=1), the
same rows and the same embedded font as bench_pdf, for comparison.
Usage: bench_pdf_reportlab.py ROWS RUNS OUT.pdf; prints one time in ms per run."""
import sys
import time

from reportlab.lib import colors
from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.platypus import SimpleDocTemplate, Table, TableStyle

FONTS = "/usr/share/fonts/truetype/liberation2/"
pdfmetrics.registerFont(TTFont("LiberationSans", FONTS + "LiberationSans-Regular.ttf"))
pdfmetrics.registerFont(TTFont("LiberationSans-Bold", FONTS + "LiberationSans-Bold.ttf"))


def rows(count):
    data = [["Product", "Description", "Qty", "Price", "Discount %", "Tax %", "Total"]]
    for i in range(count):
        q, p, d, t = 1 + i % 9, 10 + i % 97 + 0.25, i % 20, 8
        total = q * p * (1 - d / 100) * (1 + t / 100)
        data.append(["Item %d" % i, "Description of item %d" % i, "%.0f" % q, "%.2f EUR" % p,
                     "%.1f%%" % d, "%.1f%%" % t, "%.2f EUR" % total])
    return data


def build(count, path):
    doc = SimpleDocTemplate(path, pagesize=A4, leftMargin=15 * mm, rightMargin=15 * mm,
                            topMargin=15 * mm, bottomMargin=15 * mm)
    table = Table(rows(count), colWidths=[w * mm for w in (40, 60, 15, 20, 20, 15, 25)], repeatRows=1)
    table.setStyle(TableStyle([
        ("FONT", (0, 0), (-1, 0), "LiberationSans-Bold", 10),
        ("BACKGROUND", (0, 0), (-1, 0), colors.HexColor("#E0E0E0")),
        ("FONT", (0, 1), (-1, -1), "LiberationSans", 9),
        ("ALIGN", (0, 0), (-1, 0), "CENTER"),
        ("ALIGN", (2, 1), (-1, -1), "RIGHT"),
        ("VALIGN", (0, 0), (-1, -1), "MIDDLE"),
        ("TOPPADDING", (0, 0), (-1, -1), 4),
        ("BOTTOMPADDING", (0, 0), (-1, -1), 4),
        ("GRID", (0, 0), (-1, -1), 0.5, colors.black),
    ]))
    doc.build([table])


def main():
    count, runs, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    for _ in range(runs):
        start = time.perf_counter()
        build(count, path)
        print("%.3f" % ((time.perf_counter() - start) * 1e3), flush=True)


if __name__ == "__main__":
    main()
