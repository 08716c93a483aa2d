#include "platform/core/SheetWorkbook.h"

#include "platform/core/Strings.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <memory>
#include <xlsxwriter.h>

namespace {

const char *const kFormatPatterns[] = {nullptr, "@", "yyyy-mm-dd", "hh:mm:ss", "yyyy-mm-dd hh:mm:ss"};

QString sheetName(int k)
{
    return QStringLiteral("Sheet") + QString::number(k);
}

// The library's text for an error, as a clause (its texts end in a full stop).
QString libraryText(lxw_error error)
{
    QString text = QString::fromUtf8(lxw_strerror(error));
    while (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

struct WorkbookFree
{
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

// The formats cells ask for, each made in the workbook when first needed.
class Formats
{
public:
    explicit Formats(lxw_workbook *workbook) : workbook_(workbook) {}

    lxw_format *of(SheetWorkbook::NumberFormat format)
    {
        const auto i = static_cast<size_t>(format);
        if (i == 0)
            return nullptr; // General: no format at all
        if (!made_[i]) {
            made_[i] = workbook_add_format(workbook_);
            format_set_num_format(made_[i], kFormatPatterns[i]);
        }
        return made_[i];
    }

private:
    lxw_workbook *workbook_;
    std::array<lxw_format *, std::size(kFormatPatterns)> made_{};
};

} // namespace

SheetSaveError::SheetSaveError(const QString &path, QString reason)
    : IoError(QStringLiteral("SheetWorkbook.saveXlsx: Cannot write %1: %2.").arg(path, reason)),
      reason_(std::move(reason))
{}

// ---- Sheet ---------------------------------------------------------------------------------

void SheetWorkbook::Sheet::checkAddress(int row, int column)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw InvalidOpError(QStringLiteral("SheetWorkbook: cell (%1, %2) is outside the sheet.").arg(row).arg(column));
}

void SheetWorkbook::Sheet::put(int row, int column, Cell cell)
{
    cell.column = static_cast<std::uint16_t>(column - 1);
    const auto number = static_cast<std::uint32_t>(row - 1);
    // Cells arrive row by row, column by column: the last row and its end are the usual place.
    if (rows_.empty() || rows_.back().number < number) {
        Row fresh{number, {}};
        // A row usually holds as many cells as the one before it.
        if (!rows_.empty())
            fresh.cells.reserve(rows_.back().cells.size());
        rows_.push_back(std::move(fresh));
    }
    auto r = rows_.end() - 1;
    if (r->number != number) {
        r = std::lower_bound(rows_.begin(), rows_.end(), number,
                             [](const Row &x, std::uint32_t n) { return x.number < n; });
        if (r->number != number)
            r = rows_.insert(r, Row{number, {}});
    }
    std::vector<Cell> &cells = r->cells;
    if (cells.empty() || cells.back().column < cell.column) {
        cells.push_back(cell);
        return;
    }
    const auto c = std::lower_bound(cells.begin(), cells.end(), cell.column,
                                    [](const Cell &x, std::uint16_t col) { return x.column < col; });
    if (c != cells.end() && c->column == cell.column)
        *c = cell;
    else
        cells.insert(c, cell);
}

void SheetWorkbook::Sheet::setString(int row, int column, const QString &text, NumberFormat format)
{
    checkAddress(row, column);
    if (text.size() > kMaxTextLength)
        throw InvalidOpError(QStringLiteral("SheetWorkbook: text in cell (%1, %2) is longer than %3 characters.")
                                 .arg(row)
                                 .arg(column)
                                 .arg(kMaxTextLength));
    if (text.isEmpty() && format == NumberFormat::General) {
        clearCell(row, column);
        return;
    }
    Cell cell{};
    cell.kind = CellKind::String;
    cell.format = format;
    cell.offset = text_.size();
    const QByteArray utf8 = text.toUtf8();
    cell.length = static_cast<std::uint32_t>(utf8.size());
    text_.append(utf8.constData(), static_cast<size_t>(utf8.size()));
    text_.push_back('\0');
    put(row, column, cell);
}

void SheetWorkbook::Sheet::setNumber(int row, int column, double value, NumberFormat format)
{
    checkAddress(row, column);
    Cell cell{};
    cell.kind = CellKind::Number;
    cell.format = format;
    cell.number = value;
    put(row, column, cell);
}

void SheetWorkbook::Sheet::setDateTime(int row, int column, double serial, NumberFormat format)
{
    checkAddress(row, column);
    Cell cell{};
    cell.kind = CellKind::DateTime;
    cell.format = format;
    cell.number = serial;
    put(row, column, cell);
}

void SheetWorkbook::Sheet::setBoolean(int row, int column, bool value)
{
    checkAddress(row, column);
    Cell cell{};
    cell.kind = CellKind::Boolean;
    cell.format = NumberFormat::General;
    cell.number = value ? 1 : 0;
    put(row, column, cell);
}

void SheetWorkbook::Sheet::clearCell(int row, int column)
{
    checkAddress(row, column);
    const auto number = static_cast<std::uint32_t>(row - 1);
    const auto col = static_cast<std::uint16_t>(column - 1);
    // Clearing past the last cell (a fill leaving a cell empty) finds nothing to do at once.
    if (rows_.empty() || rows_.back().number < number)
        return;
    const auto r = std::lower_bound(rows_.begin(), rows_.end(), number,
                                    [](const Row &x, std::uint32_t n) { return x.number < n; });
    if (r == rows_.end() || r->number != number || r->cells.empty() || r->cells.back().column < col)
        return;
    std::vector<Cell> &cells = r->cells;
    const auto c = std::lower_bound(cells.begin(), cells.end(), col,
                                    [](const Cell &x, std::uint16_t value) { return x.column < value; });
    if (c == cells.end() || c->column != col)
        return;
    cells.erase(c);
    if (cells.empty())
        rows_.erase(r);
}

qsizetype SheetWorkbook::Sheet::cellCount() const
{
    qsizetype n = 0;
    for (const Row &r : rows_)
        n += static_cast<qsizetype>(r.cells.size());
    return n;
}

// ---- SheetWorkbook -------------------------------------------------------------------------

SheetWorkbook::SheetWorkbook()
{
    sheets_.push_back(Sheet(sheetName(1)));
}

SheetWorkbook::Sheet &SheetWorkbook::sheet(int number)
{
    if (number < 1 || number > sheetCount())
        throw InvalidOpError(QStringLiteral("SheetWorkbook: there is no sheet %1.").arg(number));
    return sheets_[static_cast<size_t>(number - 1)];
}

int SheetWorkbook::addSheet()
{
    int k = sheetCount() + 1;
    while (findSheet(sheetName(k)) != 0)
        ++k;
    sheets_.push_back(Sheet(sheetName(k)));
    return sheetCount();
}

bool SheetWorkbook::isValidSheetName(const QString &name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    if (name.isEmpty() || name.size() > kMaxSheetNameLength || name.startsWith(u'\'') || name.endsWith(u'\''))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar ch) { return forbidden.contains(ch); });
}

int SheetWorkbook::findSheet(const QString &name) const
{
    for (int i = 0; i < sheetCount(); ++i) {
        if (sameTextAZ(sheets_[static_cast<size_t>(i)].name_, name))
            return i + 1;
    }
    return 0;
}

void SheetWorkbook::setSheetName(int number, const QString &name)
{
    Sheet &target = sheet(number);
    const int holder = findSheet(name);
    if (!isValidSheetName(name) || (holder != 0 && holder != number))
        throw InvalidOpError(QStringLiteral("SheetWorkbook: '%1' cannot name sheet %2.").arg(name).arg(number));
    target.name_ = name;
}

void SheetWorkbook::saveXlsx(const QString &path) const
{
    const QByteArray file = QFile::encodeName(path);
    QByteArray tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows are in order by now
    options.tmpdir = tmpdir.data();
    std::unique_ptr<lxw_workbook, WorkbookFree> workbook(workbook_new_opt(file.constData(), &options));
    if (!workbook)
        throw SheetSaveError(path, libraryText(LXW_ERROR_MEMORY_MALLOC_FAILED));

    std::vector<lxw_worksheet *> worksheets;
    for (const Sheet &s : sheets_) {
        lxw_worksheet *ws = workbook_add_worksheet(workbook.get(), s.name_.toUtf8().constData());
        if (!ws)
            throw SheetSaveError(path, libraryText(LXW_ERROR_CREATING_TMPFILE));
        worksheets.push_back(ws);
    }

    Formats formats(workbook.get());
    for (size_t i = 0; i < sheets_.size(); ++i) {
        const Sheet &s = sheets_[i];
        lxw_worksheet *ws = worksheets[i];
        for (const Sheet::Row &row : s.rows_) {
            for (const Sheet::Cell &cell : row.cells) {
                lxw_format *format = formats.of(cell.format);
                lxw_error e = LXW_NO_ERROR;
                switch (cell.kind) {
                case CellKind::String:
                    e = cell.length == 0
                        ? worksheet_write_blank(ws, row.number, cell.column, format)
                        : worksheet_write_string(ws, row.number, cell.column, s.text_.data() + cell.offset, format);
                    break;
                case CellKind::Number:
                case CellKind::DateTime:
                    e = worksheet_write_number(ws, row.number, cell.column, cell.number, format);
                    break;
                case CellKind::Boolean:
                    e = worksheet_write_boolean(ws, row.number, cell.column, cell.number != 0, format);
                    break;
                }
                // Nothing has reached `path` yet: freeing the workbook leaves no file.
                if (e != LXW_NO_ERROR)
                    throw SheetSaveError(path, libraryText(e));
            }
        }
    }
    // Frees the workbook also when it fails.
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        throw SheetSaveError(path, libraryText(closed));
}
