#include "platform/core/SheetWorkbook.h"

#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"
#include "platform/core/SystemText.h"
#include "platform/core/XlsxPackageCheck.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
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

// libxlsxwriter writes numbers (cell values, page margins) with the C library's printf, which
// takes its decimal separator from LC_NUMERIC, and Qt sets the process locale from the
// environment; a spreadsheet reads only ".". The calling thread alone uses the "C" numeric
// rules for its scope, so other threads and the process locale are left as they are.
class CNumericLocale
{
public:
    CNumericLocale()
    {
        const locale_t base = duplocale(uselocale(locale_t(nullptr)));
        if (!base)
            return;
        numeric_ = newlocale(LC_NUMERIC_MASK, "C", base);
        if (!numeric_) {
            freelocale(base);
            return;
        }
        previous_ = uselocale(numeric_);
    }
    ~CNumericLocale()
    {
        if (!numeric_)
            return;
        uselocale(previous_);
        freelocale(numeric_);
    }
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

    bool active() const { return numeric_ != nullptr; }

private:
    locale_t numeric_ = nullptr;
    locale_t previous_ = nullptr;
};

// A spreadsheet reads "_xHHHH_" in a text as the character HHHH: such a run is written with
// its "_" as "_x005F_" so that the text reads back as it was.
bool isHexRun(const char *p, const char *end)
{
    if (end - p < 7 || p[0] != '_' || p[1] != 'x' || p[6] != '_')
        return false;
    return std::all_of(p + 2, p + 6, [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); });
}

// The text with its runs escaped; nullptr when it holds none (almost always).
std::unique_ptr<std::string> escapedHexRuns(const char *text, size_t length)
{
    const char *const end = text + length;
    const char *p = static_cast<const char *>(std::memchr(text, '_', length));
    while (p && !isHexRun(p, end))
        p = static_cast<const char *>(std::memchr(p + 1, '_', size_t(end - p - 1)));
    if (!p)
        return nullptr;
    auto escaped = std::make_unique<std::string>(text, p);
    for (; p < end; ++p) {
        if (isHexRun(p, end))
            escaped->append("_x005F");
        escaped->push_back(*p);
    }
    return escaped;
}

// The spreadsheet's date serials count a 29 February 1900 that never was: from 1900-01-01 to
// 1900-02-28 they are one below the platform's days since 1899-12-30, from 1900-03-01 they
// agree, and before 1900 there are none.
constexpr double kFirstSheetDate = 2;     // 1900-01-01
constexpr double kFirstCommonSerial = 61; // 1900-03-01

// Beyond the rows: a sheet part's head and tail, the workbook's other parts.
constexpr off_t kRoomMargin = 64 * 1024;

// 0 when the folder can take `bytes` more now, else the error number (ENOSPC, EFBIG, ...).
// The space is taken by a file that never has a name, and given back at once.
int reserveRoom(const QByteArray &folder, off_t bytes)
{
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A filesystem without anonymous files or preallocation cannot tell in advance: the
    // finished file is still read back.
    if (fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? 0 : errno;
    const int error = ::fallocate(fd, 0, 0, bytes) == 0 ? 0 : errno;
    ::close(fd);
    return error == EOPNOTSUPP ? 0 : error;
}

// 0 when `file` could be made (or emptied), else the error number.
int makeEmptyFile(const QByteArray &file)
{
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// What the rows files of a save hold once flushed.
struct RowFileSizes
{
    long largest = 0;
    long total = 0;
};

// The libxlsxwriter workbook of one save, until it is closed. libxlsxwriter closes a sheet's
// rows file only while closing the workbook, so a workbook freed unclosed (a save that failed
// before) has them closed here first.
class OpenWorkbook
{
public:
    // `tmpdir`, the folder of libxlsxwriter's temporary files (the path's own), is kept by
    // libxlsxwriter as it is: it must outlive the workbook.
    OpenWorkbook(const QString &path, QByteArray &tmpdir)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE; // rows are in order by now
        options.tmpdir = tmpdir.data();
        workbook_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!workbook_)
            throw SheetSaveError(path, libraryText(LXW_ERROR_MEMORY_MALLOC_FAILED));
    }
    ~OpenWorkbook()
    {
        if (!workbook_)
            return;
        for (lxw_worksheet *ws : sheets_) {
            if (ws->optimize_tmpfile)
                std::fclose(ws->optimize_tmpfile);
            ws->optimize_tmpfile = nullptr;
            ws->file = nullptr;
        }
        lxw_workbook_free(workbook_);
    }
    OpenWorkbook(const OpenWorkbook &) = delete;
    OpenWorkbook &operator=(const OpenWorkbook &) = delete;

    lxw_workbook *get() const { return workbook_; }
    const std::vector<lxw_worksheet *> &sheets() const { return sheets_; }

    bool addSheet(const QString &name)
    {
        lxw_worksheet *ws = workbook_add_worksheet(workbook_, name.toUtf8().constData());
        if (ws)
            sheets_.push_back(ws);
        return ws != nullptr;
    }

    // Writes the package and frees the workbook, also when that fails.
    lxw_error close() { return workbook_close(std::exchange(workbook_, nullptr)); }

private:
    lxw_workbook *workbook_ = nullptr;
    std::vector<lxw_worksheet *> sheets_;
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

// One save: the libxlsxwriter workbook made from the sheets, written in steps that each check
// what libxlsxwriter leaves unchecked.
class SheetWorkbook::Saver
{
public:
    // Sets the workbook up: every sheet named, its rows file made beside the path.
    Saver(const QString &path, const std::deque<Sheet> &sheets)
        : path_(path), sheets_(sheets), tmpdir_(QFile::encodeName(QFileInfo(path).absolutePath())),
          workbook_(path, tmpdir_), formats_(workbook_.get())
    {
        for (const Sheet &s : sheets_) {
            if (!workbook_.addSheet(s.name_))
                throw SheetSaveError(path_, libraryText(LXW_ERROR_CREATING_TMPFILE));
            counts_.push_back({std::int64_t(s.rows_.size())});
        }
    }

    // Every sheet's rows, in order; each goes to its sheet's rows file as the next one starts.
    void writeRows()
    {
        for (size_t i = 0; i < sheets_.size(); ++i)
            writeRows(sheets_[i], workbook_.sheets()[i]);
    }

    // The rows wait in the sheets' rows files, whose failed writes libxlsxwriter never reports:
    // their buffers go out now, while a failure can still be seen.
    RowFileSizes flushRows()
    {
        RowFileSizes sizes;
        for (lxw_worksheet *ws : workbook_.sheets()) {
            errno = 0;
            if (ws->optimize_tmpfile && (std::fflush(ws->optimize_tmpfile) != 0 || std::ferror(ws->optimize_tmpfile)))
                throw SheetSaveError(path_, writeFailure(errno));
            const long size = ws->optimize_tmpfile ? std::ftell(ws->optimize_tmpfile) : 0;
            sizes.largest = std::max(sizes.largest, size);
            sizes.total += std::max(size, 0L);
        }
        return sizes;
    }

    // Closing copies each sheet into one more temporary file, again unchecked, and packs the
    // copies into the zip: the folder must take that much beside what it holds, or the cause
    // of the failure would be lost.
    void reserveRoomForClose(const RowFileSizes &sizes)
    {
        if (const int error = reserveRoom(tmpdir_, off_t(sizes.largest) + sizes.total / 4 + kRoomMargin))
            throw SheetSaveError(path_, systemText(error));
    }

    // Writes the package, then reads it back: closing copies every sheet through one more
    // unchecked temporary file, so only the package read back shows that all of it arrived.
    // When libxlsxwriter cannot make the package file it frees the workbook without closing the
    // rows files, so the file is made here first, while a failure still closes them.
    void closeAndCheck()
    {
        if (const int error = makeEmptyFile(QFile::encodeName(path_)))
            throw SheetSaveError(path_, systemText(error));
        errno = 0;
        const lxw_error closed = workbook_.close();
        const int closeErrno = errno;
        if (closed != LXW_NO_ERROR)
            throw SheetSaveError(path_,
                                 closeErrno ? libraryText(closed) + QStringLiteral(": ") + systemText(closeErrno)
                                            : libraryText(closed));
        const QString damage = checkXlsxPackage(path_, counts_);
        if (!damage.isEmpty()) {
            const bool noRoom =
                closeErrno == ENOSPC || closeErrno == EFBIG || closeErrno == EDQUOT || closeErrno == EIO;
            throw SheetSaveError(path_,
                                 noRoom ? systemText(closeErrno) + QStringLiteral(" (") + damage + u')' : damage);
        }
    }

private:
    // The reason for a failed write to a temporary file.
    static QString writeFailure(int error)
    {
        return error ? systemText(error) : QStringLiteral("a temporary file could not be written");
    }

    void writeRows(const Sheet &s, lxw_worksheet *ws)
    {
        for (const Sheet::Row &row : s.rows_) {
            errno = 0;
            for (const Sheet::Cell &cell : row.cells) {
                const lxw_error e = writeCell(s, row.number, cell, ws);
                // Nothing has reached the path yet: freeing the workbook leaves no file.
                if (e != LXW_NO_ERROR)
                    throw SheetSaveError(path_, libraryText(e));
            }
            // The row before this one went to the sheet's rows file just now.
            if (ws->optimize_tmpfile && std::ferror(ws->optimize_tmpfile))
                throw SheetSaveError(path_, writeFailure(errno));
        }
    }

    lxw_error writeCell(const Sheet &s, std::uint32_t row, const Sheet::Cell &cell, lxw_worksheet *ws)
    {
        lxw_format *format = formats_.of(cell.format);
        switch (cell.kind) {
        case CellKind::String: {
            if (cell.length == 0)
                return worksheet_write_blank(ws, row, cell.column, format);
            const char *text = s.text_.data() + cell.offset;
            const std::unique_ptr<std::string> escaped = escapedHexRuns(text, cell.length);
            return worksheet_write_string(ws, row, cell.column, escaped ? escaped->c_str() : text, format);
        }
        case CellKind::Number:
            return worksheet_write_number(ws, row, cell.column, cell.number, format);
        case CellKind::DateTime:
            return writeDateTime(ws, row, cell, format);
        case CellKind::Boolean:
            return worksheet_write_boolean(ws, row, cell.column, cell.number != 0, format);
        }
        return LXW_NO_ERROR;
    }

    lxw_error writeDateTime(lxw_worksheet *ws, std::uint32_t row, const Sheet::Cell &cell, lxw_format *format)
    {
        const double value = cell.number;
        // A time alone shows no date: its serial is the time of day.
        if (cell.format == NumberFormat::Time || value >= kFirstCommonSerial)
            return worksheet_write_number(ws, row, cell.column, value, format);
        if (value >= kFirstSheetDate)
            return worksheet_write_number(ws, row, cell.column, value - 1, format);
        // Before 1900 the spreadsheet has no dates: the text the date format shows, as text.
        const QString pattern = cell.format == NumberFormat::Date ? QStringLiteral("yyyy-mm-dd")
                                                                  : QStringLiteral("yyyy-mm-dd hh':'nn':'ss");
        return worksheet_write_string(ws, row, cell.column, FormatDateTime(pattern, value).toUtf8().constData(),
                                      formats_.of(NumberFormat::Text));
    }

    const QString &path_;
    const std::deque<Sheet> &sheets_;
    QByteArray tmpdir_;
    OpenWorkbook workbook_;
    Formats formats_;
    std::vector<XlsxSheetCount> counts_;
};

void SheetWorkbook::saveXlsx(const QString &path) const
{
    const CNumericLocale numericC;
    if (!numericC.active())
        throw SheetSaveError(path, systemText(errno));
    Saver saver(path, sheets_);
    saver.writeRows();
    saver.reserveRoomForClose(saver.flushRows());
    saver.closeAndCheck();
}
