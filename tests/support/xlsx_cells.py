#!/usr/bin/python3
"""Prints the sheets of an .xlsx file as JSON, for tests that read a written workbook back.

    /usr/bin/python3 xlsx_cells.py BOOK.xlsx

Output: a list with one object per sheet, in order: {"name": ..., "cells": [...]}, each cell
{"ref": "A1", "value": ..., "type": ..., "format": ...} with openpyxl's data type ("s" string,
"n" number, "b" Boolean, "d" date) and number format. Dates come as ISO text. Texts are
decoded as a spreadsheet program reads them: "_xHHHH_" is the character HHHH (openpyxl leaves
such runs in inline strings, the only kind libxlsxwriter writes in constant-memory mode). Only
cells that hold a value or a number format other than General are listed, row by row.
"""
import datetime
import json
import sys

import openpyxl
from openpyxl.utils.escape import unescape


def plain(value):
    if isinstance(value, (datetime.datetime, datetime.date, datetime.time)):
        return value.isoformat()
    if isinstance(value, str):
        return unescape(value)
    return value


def main():
    with open(sys.argv[1], "rb") as file:  # any name: openpyxl checks only the extension of a path
        book = openpyxl.load_workbook(file)
    sheets = []
    for sheet in book.worksheets:
        cells = []
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None and cell.number_format == "General":
                    continue
                cells.append({"ref": cell.coordinate, "value": plain(cell.value), "type": cell.data_type,
                              "format": cell.number_format})
        sheets.append({"name": sheet.title, "cells": cells})
    json.dump(sheets, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
