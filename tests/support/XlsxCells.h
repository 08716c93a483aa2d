#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A written .xlsx read back cell by cell through tests/support/xlsx_cells.py (Debian's
// openpyxl, run by /usr/bin/python3: another python3 may come first on PATH). Each cell is
// described as "<type>:<value>|<number format>": "s:000123|@" a text, "n:1250|General" a
// number, "n:|@" a formatted blank cell, "d:2024-01-05T00:00:00|yyyy-mm-dd" a date, "b:true|General".
struct XlsxSheet
{
    QString name;
    QMap<QString, QString> cells; // "A1" -> description; cells without value or format are absent

    QString cell(const QString &ref) const { return cells.value(ref); }
    // Row `number`'s cells from column A to `columns` ("" where there is none).
    QStringList row(int number, int columns) const;
    // The highest row and column that hold a cell (0 when none).
    int lastRow() const;
    int lastColumn() const;
};

struct XlsxBook
{
    QString error; // empty when the file was read
    QList<XlsxSheet> sheets;
};

XlsxBook readXlsx(const QString &path);
// "A".."XFD" for 1..16384.
QString columnName(int column);
