# SPDX-License-Identifier: GPL-3.0-or-later

"""Python peers of bench/sheet_bench: the same rows written with xlsxwriter in constant-memory
mode, and a workbook read with openpyxl in read-only mode.

    python3 sheet_peers.py escribir N FICHERO.xlsx
    python3 sheet_peers.py leer FICHERO.xlsx
"""
import datetime
import sys

NAMES = ["HUGO", "MARTIN", "LUCAS", "LEO", "MATEO", "ALMA", "SOFIA", "VALERIA", "JULIA",
         "MARTINA", "NORA", "OLIVIA"]
SURNAMES = ["GARCIA", "RODRIGUEZ", "GONZALEZ", "FERNANDEZ", "LOPEZ", "MARTINEZ", "SANCHEZ",
            "PEREZ", "GOMEZ", "MARTIN", "JIMENEZ", "RUIZ"]
MONTHS = ["Ene", "Feb", "Mar", "Abr", "May", "Jun", "Jul", "Ago", "Sep", "Oct", "Nov", "Dic"]


class Generator:
    def __init__(self):
        self.seed = 20240101

    def next(self, limit):
        self.seed = self.seed * 16807 % 2147483647
        return self.seed % limit


def columns():
    names = ["Codnin", "Ano", "Nombre", "Padres", "Nif",
             "Fijos", "Vari", "Come", "Subv", "Tg", "Mens", "Segu", "Insc", "Mate"]
    names += MONTHS + [m + "1" for m in MONTHS]
    names += ["Nifm", "Nifp", "nombrem", "1apellp", "2apellp", "nombrep", "1apell", "2apell",
              "nombren", "nifn", "1apellm", "2apellm", "fecnac"]
    return names


def row(r, code):
    name = lambda: NAMES[r.next(len(NAMES))]
    surname = lambda: SURNAMES[r.next(len(SURNAMES))]
    nif = lambda: str(10000000 + r.next(89999999)) + "X"
    amount = lambda: (r.next(45000) + 100) / 100.0
    values = [float(code), 2024.0]
    values.append(name() + " " + surname() + " " + surname())
    values.append(name() + " Y " + name() + " " + surname())
    values.append(nif())
    for _ in range(9):
        values.append(None if r.next(100) < 30 else amount())
    for _ in range(12):
        values.append(amount())
    for _ in range(12):
        values.append("S" if r.next(100) < 85 else "N")
    values.append(nif())
    values.append(nif())
    for i in range(9):
        values.append(name() if i % 3 == 0 else surname())
    values.append(None if r.next(100) < 10 else nif())
    year = 2021 + r.next(4)
    month = 1 + r.next(12)
    day = 1 + r.next(28)
    values.append(datetime.date(year, month, day))
    return values


def write(count, path):
    import xlsxwriter
    workbook = xlsxwriter.Workbook(path, {"constant_memory": True})
    sheet = workbook.add_worksheet("Declaraciones")
    bold = workbook.add_format({"bold": True})
    money = workbook.add_format({"num_format": "#,##0.00"})
    date = workbook.add_format({"num_format": "dd/mm/yyyy"})
    names = columns()
    sheet.write_row(0, 0, names, bold)
    sheet.freeze_panes(1, 0)
    r = Generator()
    for code in range(1, count + 1):
        for col, value in enumerate(row(r, code)):
            if value is None:
                continue
            if isinstance(value, datetime.date):
                sheet.write_datetime(code, col, value, date)
            elif isinstance(value, float):
                sheet.write_number(code, col, value, money if 5 <= col < 26 else None)
            else:
                sheet.write_string(code, col, value)
    sheet.autofilter(0, 0, count, len(names) - 1)
    workbook.close()


def read(path):
    import openpyxl
    workbook = openpyxl.load_workbook(path, read_only=True)
    rows = cells = 0
    for values in workbook.worksheets[0].iter_rows(min_row=2, values_only=True):
        rows += 1
        cells += sum(1 for v in values if v is not None)
    print(rows, cells)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "escribir":
        write(int(sys.argv[2]), sys.argv[3])
    elif len(sys.argv) == 3 and sys.argv[1] == "leer":
        read(sys.argv[2])
    else:
        sys.exit(__doc__)
