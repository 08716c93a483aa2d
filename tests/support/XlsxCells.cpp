/*
 * Reads an .xlsx workbook by running a Python helper with /usr/bin/python3 and parsing the JSON
 * array it prints into sheets. Each cell becomes a "type:value|format" string keyed by its
 * reference. readXlsx waits up to 60 seconds; on a failed run or bad JSON it returns a book with
 * only error set. columnName and splitRef convert between references and numbers for row, lastRow
 * and lastColumn.
 */
#include "tests/support/XlsxCells.h"

#include "tests/support/TestPaths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

namespace {

QString describe(const QJsonObject &cell)
{
    const QJsonValue value = cell.value(QStringLiteral("value"));
    QString text;
    // Doubles keep 17 significant digits so they round-trip exactly, e.g. 1250 gives "1250". Any
    // other JSON kind, such as null, leaves text empty.
    if (value.isDouble())
        text = QString::number(value.toDouble(), 'g', 17);
    else if (value.isBool())
        text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else if (value.isString())
        text = value.toString();
    return cell.value(QStringLiteral("type")).toString() + u':' + text + u'|'
        + cell.value(QStringLiteral("format")).toString();
}

// "B12" -> row 12, column 2.
void splitRef(const QString &ref, int &row, int &column)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]+)([0-9]+)$"));
    const auto match = pattern.match(ref);
    column = 0;
    // Letters are read as bijective base 26: "AB" gives 1*26 + 2 = 28. A reference that does not
    // match the pattern has empty captures, so row and column are both 0.
    for (const QChar ch : match.captured(1))
        column = column * 26 + (ch.unicode() - u'A' + 1);
    row = match.captured(2).toInt();
}

} // namespace

QString columnName(int column)
{
    QString name;
    // Subtracting 1 before each step accounts for there being no zero letter: 28 gives (27 % 26) =
    // 'B', then 27 / 26 = 1 gives 'A', so "AB". Zero or less returns "".
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

QStringList XlsxSheet::row(int number, int columns) const
{
    QStringList out;
    // Missing references give empty strings, so the list always holds `columns` entries.
    for (int c = 1; c <= columns; ++c)
        out << cell(columnName(c) + QString::number(number));
    return out;
}

int XlsxSheet::lastRow() const
{
    int last = 0;
    for (const QString &ref : cells.keys()) {
        int row = 0, column = 0;
        splitRef(ref, row, column);
        last = std::max(last, row);
    }
    return last;
}

int XlsxSheet::lastColumn() const
{
    int last = 0;
    for (const QString &ref : cells.keys()) {
        int row = 0, column = 0;
        splitRef(ref, row, column);
        last = std::max(last, column);
    }
    return last;
}

XlsxBook readXlsx(const QString &path)
{
    XlsxBook book;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QDir(sourceDir()).filePath(QStringLiteral("tests/support/xlsx_cells.py")), path});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        book.error = QStringLiteral("xlsx_cells.py failed on %1: %2")
                         .arg(path, QString::fromUtf8(python.readAllStandardError()));
        return book;
    }
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        book.error = parseError.errorString();
        return book;
    }
    // If the output is valid JSON but not an array, array() is empty and the book has no sheets
    // and no error.
    for (const QJsonValue &s : json.array()) {
        XlsxSheet sheet;
        sheet.name = s[QStringLiteral("name")].toString();
        for (const QJsonValue &c : s[QStringLiteral("cells")].toArray())
            sheet.cells.insert(c[QStringLiteral("ref")].toString(), describe(c.toObject()));
        book.sheets.append(sheet);
    }
    return book;
}
