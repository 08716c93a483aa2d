/*
 * Fills spreadsheet sheets from a dataset (optionally seen through a grid's columns), from a
 * string grid or from an IExcelWriterData source, then saves the book to a file or writes it to a
 * private temporary folder and opens it on the desktop. StartExcel makes the book, SelectSheet
 * picks or appends a sheet, FieldInfos chooses the dataset columns and titles, and CellWriter
 * decides for each cell whether it becomes text, a number, a date or a boolean. CloseBook takes
 * the book out of the writer and shows or saves it. The one-shot *ToFile operations run a single
 * fill through runOnce, which closes the book even when the fill throws; the destructor closes
 * whatever is still open and logs a failure.
 */
#include "data/uCommExcelWriter.h"

#include "common/uCommLogger.h"
#include "common/uCommString.h"
#include "platform/core/AppPaths.h"
#include "platform/core/FileBeside.h"
#include "platform/core/FormatFloat.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/NumberParse.h"
#include "platform/core/Strings.h"
#include "platform/core/SystemText.h"
#include "platform/db/DataSet.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/Field.h"
#include "platform/db/KeptRecNo.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/StringGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using NumberFormat = SheetWorkbook::NumberFormat;

// Whole numbers below this are written by FormatFloat as plain digits and read back exactly.
constexpr double kExactWhole = 1e15;

// Every save failure uses this text, naming CloseBook because that is where saving happens.
Exception cannotSave(const QString &path, const QString &reason)
{
    return Exception(QStringLiteral("TCommExcelWriter.CloseBook: Cannot save %1: %2.").arg(path, reason));
}

// The field-type classes the cell rule goes by.
enum class CellClass { Text, Numeric, Other };

// Text types become text cells and numeric types go through the numeric rule. Every other type
// (dates, booleans, BCD and the rest) is Other and is decided by writeField or ExcelDataToSheet.
CellClass classOf(FieldType type)
{
    switch (type) {
    case ftString:
    case ftMemo:
    case ftFixedChar:
    case ftWideString:
    case ftADT:
    case ftFixedWideChar:
    case ftWideMemo:
        return CellClass::Text;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftSingle:
        return CellClass::Numeric;
    default:
        return CellClass::Other;
    }
}

// BCD values go through CellWriter::parsed rather than numeric, so excelloptSuppressZero never
// applies to them.
bool isBcd(FieldType type)
{
    return type == ftBCD || type == ftFMTBcd;
}

// ftDate maps to Date and ftTime to Time; every other type falls back to DateTime.
NumberFormat dateFormatOf(FieldType type)
{
    if (type == ftDate)
        return NumberFormat::Date;
    if (type == ftTime)
        return NumberFormat::Time;
    return NumberFormat::DateTime;
}

// Writes cells the way the spreadsheet took the texts it was given. Addresses are checked here
// so that a failure names this class.
class CellWriter
{
public:
    // Both separators are read once here, so a change to the regional settings during a fill is
    // not seen by this writer.
    explicit CellWriter(SheetWorkbook::Sheet &sheet)
        : sheet_(sheet), decimal_(formatSettings().decimalSeparator), thousands_(formatSettings().thousandSeparator)
    {}

    // Title and text cells: kept as text ("" is a formatted blank cell).
    void text(qint64 row, qint64 col, const QString &value)
    {
        // Checked before writing, so a bad address or an overlong text throws and leaves the sheet
        // untouched.
        check(row, col, &value);
        sheet_.setString(int(row), int(col), value, NumberFormat::Text);
    }
    // Any other text: a General string; "" clears the cell.
    void general(qint64 row, qint64 col, const QString &value)
    {
        check(row, col, &value);
        sheet_.setString(int(row), int(col), value, NumberFormat::General);
    }
    // A number when the text reads as one under the regional settings.
    void parsed(qint64 row, qint64 col, const QString &value)
    {
        double number = 0;
        // Empty text never reaches readNumber; it goes to general, which clears the cell.
        if (!value.isEmpty() && readNumber(value, number))
            this->number(row, col, number);
        else
            general(row, col, value);
    }
    // A numeric column's text: as parsed, but a zero is left untouched when asked.
    void numeric(qint64 row, qint64 col, const QString &value, TCommExcelCellOptSet opts)
    {
        // When the text's value comes out as 0, the cell is neither written nor cleared and keeps
        // what it held.
        if (opts.contains(excelloptSuppressZero) && CleanStrToFloatDef(value, 0) == 0)
            return; // left untouched
        parsed(row, col, value);
    }
    void number(qint64 row, qint64 col, double value)
    {
        check(row, col, nullptr);
        sheet_.setNumber(int(row), int(col), value);
    }
    void dateTime(qint64 row, qint64 col, double serial, NumberFormat format)
    {
        check(row, col, nullptr);
        sheet_.setDateTime(int(row), int(col), serial, format);
    }
    void boolean(qint64 row, qint64 col, bool value)
    {
        check(row, col, nullptr);
        sheet_.setBoolean(int(row), int(col), value);
    }
    void clear(qint64 row, qint64 col)
    {
        check(row, col, nullptr);
        sheet_.clearCell(int(row), int(col));
    }

private:
    // What the regional settings write ("1,234.5"), or such a number with an exponent ("1E20",
    // "1.5E-7", "-2.5e+03": float fields and large values are shown so), as the spreadsheet
    // takes a typed text.
    bool readNumber(const QString &text, double &result) const
    {
        // The plain regional form is tried first. With '.' as decimal and ',' as thousands,
        // "1,234.5" gives 1234.5.
        if (strToDoubleGrouped(text, decimal_, thousands_, result))
            return true;
        // e is -1 when there is no E and 0 for a text such as "E5"; both mean the text is not a
        // number.
        const qsizetype e = text.indexOf(u'E', 0, Qt::CaseInsensitive);
        double mantissa = 0;
        std::int32_t exponent = 0;
        // Mantissa and exponent only have to read on their own; for "1.5E-7" that is "1.5" and
        // "-7". The value itself comes from from_chars below, not from these two readings.
        if (e <= 0 || !strToDoubleGrouped(text.left(e), decimal_, thousands_, mantissa)
            || !strToInt32(text.mid(e + 1), exponent))
            return false;
        // Read again as one decimal text, so the value is the nearest double to it.
        QString plain = text;
        // When both separators are the same character, removing the thousands separator would also
        // delete the decimal point, so the removal is skipped. With distinct separators,
        // "1,234.5E2" becomes "1234.5E2", which is 123450.
        if (thousands_ != decimal_)
            plain.remove(thousands_);
        plain.replace(decimal_, u'.');
        // std::from_chars takes no leading '+', so it is dropped here; a leading '-' stays.
        if (plain.startsWith(u'+'))
            plain.remove(0, 1);
        const QByteArray ascii = plain.toLatin1();
        double value = 0;
        const auto [end, ec] = std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), value);
        // The whole text must be consumed. A value such as "1E400" gives result_out_of_range and
        // is written as text.
        if (ec != std::errc() || end != ascii.constData() + ascii.size())
            return false; // beyond the range of a double: kept as text
        result = value;
        return true;
    }

    static void check(qint64 row, qint64 col, const QString *value)
    {
        // Rows and columns are 1-based. The qint64 parameters let a top margin plus a row index
        // beyond int be caught here before the int casts below.
        if (row < 1 || row > SheetWorkbook::kMaxRows || col < 1 || col > SheetWorkbook::kMaxColumns)
            throw Exception(
                QStringLiteral("TCommExcelWriter.SetCell: Cell (%1, %2) is outside the sheet.").arg(row).arg(col));
        // Only string writes pass their text; numbers, dates and booleans pass nullptr and skip
        // the length check.
        if (value && value->size() > SheetWorkbook::kMaxTextLength)
            throw Exception(QStringLiteral("TCommExcelWriter.SetCell: Text in cell (%1, %2) is longer than %3 "
                                           "characters.")
                                .arg(row)
                                .arg(col)
                                .arg(SheetWorkbook::kMaxTextLength));
    }

    // A reference into the book: the writer must not outlive the sheet it was made for.
    SheetWorkbook::Sheet &sheet_;
    QChar decimal_;
    QChar thousands_;
};

// One column the dataset filler writes.
struct DataColumn
{
    // Owned by the dataset; it is read at the dataset's current record when a cell is written.
    Field *field = nullptr;
    QString name;
    CellClass cellClass = CellClass::Other;
    TCommExcelCellOptSet opts;
    // Whole values go straight to numbers, without formatting and re-reading the text: the
    // column's pattern only has digit places, grouping and a decimal point, so a whole value's
    // text is its digits (grouped), which read back as the value.
    bool wholeShortcut = false;
    bool zeroIsEmpty = false; // the pattern writes 0 as ""
};

// Numeric columns also get the two shortcut flags from their edit or display pattern. For example,
// "#,##0" with ',' as thousands and '.' as decimal uses only allowed characters, has no '.', has
// '#', and its ',' can be told apart from the decimal point, so wholeShortcut is true. "0.00%"
// contains '%' and falls back to formatting and re-reading the text.
DataColumn dataColumnOf(Field *field, const QString &name, TCommExcelCellOptSet opts)
{
    DataColumn c;
    c.field = field;
    c.name = name;
    c.cellClass = classOf(field->dataType());
    c.opts = opts;
    // Non-numeric columns keep both flags false.
    if (c.cellClass != CellClass::Numeric)
        return c;
    // The text of the cell is the edit pattern's, else the display pattern's (Field::text).
    const QString &pattern = field->editFormat().isEmpty() ? field->displayFormat() : field->editFormat();
    const FormatSettings &settings = formatSettings();
    const bool plainPattern =
        std::all_of(pattern.begin(), pattern.end(), [](QChar ch) { return QStringLiteral("#0,.").contains(ch); })
        && pattern.count(u'.') <= 1 && (pattern.contains(u'#') || pattern.contains(u'0'))
        && (!pattern.contains(u',') || settings.thousandSeparator != settings.decimalSeparator);
    c.wholeShortcut = pattern.isEmpty() || plainPattern;
    // Found by formatting 0 with the column's own pattern, so the pattern alone decides whether 0
    // shows as empty.
    c.zeroIsEmpty = !pattern.isEmpty() && FormatFloat(pattern, 0).isEmpty();
    return c;
}

// The numeric rule for a whole (or null) value without its text; false when the text is needed.
bool writeWholeNumber(CellWriter &out, qint64 row, qint64 col, const DataColumn &c, TCommExcelCellOptSet opts)
{
    // Returns false to send writeField to the text path; true means the cell was handled here.
    const Field &f = *c.field;
    const bool isNull = f.isNull();
    double value = 0;
    if (!isNull) {
        // Adding 0.0 turns -0 into +0, so a negative zero is written as 0.
        value = f.asFloat() + 0.0; // -0 reads as 0
        // NaN also fails the < test. So NaN, values of 1e15 or more, and fractions such as 2.5 all
        // go back to the formatted text.
        if (!(std::fabs(value) < kExactWhole) || value != std::trunc(value))
            return false;
    }
    // A null also reaches this point with value 0, so under excelloptSuppressZero a null cell is
    // left untouched as well.
    if (opts.contains(excelloptSuppressZero) && value == 0)
        return true; // its text reads as 0: the cell is left untouched
    // A null clears the cell, and so does 0 when the pattern shows 0 as empty, matching what the
    // text path writes for "".
    if (isNull || (value == 0 && c.zeroIsEmpty))
        out.clear(row, col);
    else
        out.number(row, col, value);
    return true;
}

void writeField(CellWriter &out, qint64 row, qint64 col, const DataColumn &c, TCommExcelCellOptSet opts)
{
    Field &f = *c.field;
    switch (c.cellClass) {
    case CellClass::Text:
        // Text columns are always written as text, null included; "" becomes a formatted blank
        // cell.
        out.text(row, col, f.text());
        return;
    case CellClass::Numeric:
        // writeWholeNumber runs only when the shortcut is on; a false return, or no shortcut,
        // writes the field's formatted text through the numeric rule.
        if (!c.wholeShortcut || !writeWholeNumber(out, row, col, c, opts))
            out.numeric(row, col, f.text(), opts);
        return;
    case CellClass::Other:
        break;
    }
    const FieldType type = f.dataType();
    // Dates and booleans are typed only when not null. A null of these types falls through to the
    // text branches and is written from its text.
    if (!f.isNull() && isDateTimeFieldType(type))
        out.dateTime(row, col, f.asDateTime(), dateFormatOf(type));
    else if (!f.isNull() && type == ftBoolean)
        out.boolean(row, col, f.asBoolean());
    else if (isBcd(type))
        out.parsed(row, col, f.text());
    else
        out.general(row, col, f.text());
}

// Characters that sheet names cannot hold are swapped for similar ones ("a/b:c" becomes "a,b=c"),
// and the result is cut to 30 by cutText.
QString cleanSheetName(const QString &name)
{
    static const std::pair<char16_t, char16_t> kReplacements[] = {
        {u':', u'='}, {u'\\', u','}, {u'/', u','}, {u'?', u'_'}, {u'*', u'_'}, {u'[', u'('}, {u']', u')'}};
    QString cleaned = name;
    for (const auto &[from, to] : kReplacements)
        cleaned.replace(QChar(from), QChar(to));
    return cutText(cleaned, 30);
}

// Returns the first title whose key sameTextAZ matches; the pointer is into `titles` and is valid
// only while `titles` lives.
const QString *userTitle(const TCommStringPairArray &titles, const QString &fieldName)
{
    for (const RCommStringPair &pair : titles) {
        if (sameTextAZ(pair.Key, fieldName))
            return &pair.Value;
    }
    return nullptr;
}

bool isExcepted(const TCommStringArray &exceptFields, const QString &fieldName)
{
    return std::any_of(exceptFields.begin(), exceptFields.end(),
                       [&](const QString &name) { return sameTextAZ(name, fieldName); });
}

// A new empty file beside `target`, created with the permissions a new file gets; its path.
// Logs a failure of closing in the destructor; when the log cannot take it (the logger raises
// then), stderr is the last place left. Never raises.
void logCloseFailure(const QString &text) noexcept
{
    // Tries the log first. A missing CommLogger, or a logger that throws, falls through to stderr.
    try {
        if (CommLogger) {
            CommLogger->log(logError, text);
            return;
        }
    } catch (...) { // the log cannot be written: on to stderr
    }
    try {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    } catch (...) { // nothing is left to report to
    }
}

// The one-shot class operations: a writer made with a book, closed also after a failed fill.
template <typename Fill>
int runOnce(const QString &sFilename, TCommExcelFileType aFileType, bool showExcel, Fill fill)
{
    // preOpen is true, so the book exists before the fill runs.
    TCommExcelWriter writer(sFilename, aFileType, showExcel, true);
    int count = 0;
    try {
        count = fill(writer);
    } catch (...) {
        writer.CloseBook(); // when this fails too, its failure goes on instead, as a finally step's
        throw;
    }
    // After a good fill, a close failure still raises to the caller. The destructor then finds no
    // book and does nothing.
    writer.CloseBook();
    return count;
}

} // namespace

// Without preOpen there is no book until StartExcel, and every fill returns 0.
TCommExcelWriter::TCommExcelWriter(const QString &sFilename, TCommExcelFileType aFileType, bool isShow, bool preOpen)
    : isShow_(isShow), sFilename_(sFilename), aFileType_(aFileType)
{
    if (preOpen)
        StartExcel();
}

TCommExcelWriter::~TCommExcelWriter()
{
    // A destructor cannot raise: a failure goes to the log instead.
    try {
        // After an explicit CloseBook this does nothing, because CloseBook moved the book out.
        CloseBook();
    } catch (const std::exception &e) {
        logCloseFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        logCloseFailure(QStringLiteral("TCommExcelWriter.CloseBook: The book could not be closed."));
    }
}

void TCommExcelWriter::StartExcel()
{
    // A book that is already open is dropped unsaved and replaced by an empty one.
    aWorkBook_ = std::make_unique<SheetWorkbook>();
}

SheetWorkbook::Sheet *TCommExcelWriter::SelectSheet(int nSheetNo, const QString &sSheetName)
{
    if (!IsBookOpened())
        return nullptr;
    // Numbers below 1 become 1. A number past the last sheet appends a single new sheet and uses
    // it, so a one-sheet book asked for sheet 5 writes to sheet 2.
    int number = std::max(nSheetNo, 1);
    if (number > aWorkBook_->sheetCount())
        number = aWorkBook_->addSheet();
    if (!sSheetName.isEmpty()) {
        try {
            aWorkBook_->setSheetName(number, cleanSheetName(sSheetName));
        } catch (const Exception &) {
            return nullptr; // a name the book refuses: the fill writes nothing, and says nothing
        }
    }
    return &aWorkBook_->sheet(number);
}

// The grid path gives one entry per grid column and the dataset path one per field. Unused entries
// stay in the list, and idxDataset is set only where a field was found.
std::vector<RFieldInfo> TCommExcelWriter::FieldInfos(DbGrid *dbgrid, DataSet &dataset,
                                                     const TCommStringArray &aExceptFields,
                                                     const TCommStringPairArray &aUserFieldTitles,
                                                     RCommExcelCellOptArray &aCellOptArray)
{
    std::vector<RFieldInfo> infos;
    const auto takeOptions = [&](RFieldInfo &info) {
        // Options are looked up only for entries that are still in play, by case-insensitive field
        // name.
        const int found = FindCellOptArray(aCellOptArray, info.sFieldName);
        if (found >= 0)
            info.CellOpts = aCellOptArray[found].OptSet;
    };
    if (dbgrid) {
        for (const GridColumn &column : dbgrid->columns()) {
            RFieldInfo info;
            info.sFieldName = column.fieldName;
            info.useFlag = column.visible;
            if (info.useFlag && !isExcepted(aExceptFields, info.sFieldName)) {
                if (const Field *field = dataset.findField(info.sFieldName)) {
                    info.idxDataset = field->index();
                    if (field->visible()) {
                        const QString *title = userTitle(aUserFieldTitles, info.sFieldName);
                        // An empty user title counts as none, and the grid column's title is used
                        // instead.
                        info.sDispTitle = title && !title->isEmpty() ? *title : column.title;
                    }
                }
                takeOptions(info);
            }
            infos.push_back(std::move(info));
        }
    } else {
        for (int i = 0; i < dataset.fieldCount(); ++i) {
            RFieldInfo info;
            info.sFieldName = dataset.field(i)->fieldName();
            if (!isExcepted(aExceptFields, info.sFieldName)) {
                info.idxDataset = i;
                const QString *title = userTitle(aUserFieldTitles, info.sFieldName);
                info.sDispTitle = title && !title->isEmpty() ? *title : info.sFieldName;
                takeOptions(info);
            }
            infos.push_back(std::move(info));
        }
    }
    // Any entry left without a display title is switched off, whichever branch left it empty: a
    // hidden grid column, an excepted name, a missing field or an invisible field.
    for (RFieldInfo &info : infos) {
        if (info.sDispTitle.isEmpty())
            info.useFlag = false;
    }
    return infos;
}

int TCommExcelWriter::QueryToSheetExcept(QObject *, DbGrid *dbgrid, DataSet *dataset, TCommStringArray &aExceptFields,
                                         TCommStringPairArray &aUserFieldTitles, RCommExcelCellOptArray &aCellOptArray,
                                         int nSheetNo, const QString &sSheetName, int nTopMargin,
                                         const TUserXecelCellOptFunc &UserCellOptFunc)
{
    // Returns 0 without writing for a null or inactive dataset, a closed book, or a sheet name the
    // book refuses.
    if (!dataset || !dataset->active() || !IsBookOpened())
        return 0;
    SheetWorkbook::Sheet *sheet = SelectSheet(nSheetNo, sSheetName);
    if (!sheet)
        return 0;
    CellWriter out(*sheet);

    std::vector<DataColumn> columns;
    // Titles go in row nTopMargin + 1 and data starts on the next row. Column numbers count only
    // used columns, so excepted fields leave no gap.
    const qint64 titleRow = qint64(nTopMargin) + 1;
    for (const RFieldInfo &info : FieldInfos(dbgrid, *dataset, aExceptFields, aUserFieldTitles, aCellOptArray)) {
        if (!info.useFlag)
            continue;
        columns.push_back(dataColumnOf(dataset->field(info.idxDataset), info.sFieldName, info.CellOpts));
        out.text(titleRow, qint64(columns.size()), info.sDispTitle);
    }

    // The count is taken once before the walk, and the loop runs that many next() steps.
    const int recordCount = dataset->recordCount();
    int count = 0;
    // The grid stays still while the rows are walked, and comes back on its row with one
    // repaint, also when the fill fails.
    const DisabledControls disabled(*dataset);
    const KeptRecNo keptRecNo(*dataset); // goes back first, while the controls are still off
    dataset->first();
    for (int r = 0; r < recordCount; ++r) {
        const qint64 row = titleRow + 1 + r;
        qint64 col = 1;
        for (const DataColumn &c : columns) {
            // When a UserCellOptFunc is given, its result replaces the column's options for every
            // cell; it is called with the dataset on the current record.
            writeField(out, row, col++, c, UserCellOptFunc ? UserCellOptFunc(*dataset, c.name) : c.opts);
        }
        ++count;
        dataset->next();
    }
    return count;
}

int TCommExcelWriter::QueryToSheet(QObject *Sender, DbGrid *dbgrid, DataSet *dataset,
                                   TCommStringPairArray &aUserFieldTitles, int nSheetNo, const QString &sSheetName,
                                   int nTopMargin)
{
    TCommStringArray exceptFields;
    RCommExcelCellOptArray cellOpts;
    // No excepted fields, no cell options and no per-cell callback.
    return QueryToSheetExcept(Sender, dbgrid, dataset, exceptFields, aUserFieldTitles, cellOpts, nSheetNo, sSheetName,
                              nTopMargin, nullptr);
}

int TCommExcelWriter::QueryToSheet(QObject *Sender, DbGrid *dbgrid, DataSet *dataset, int nSheetNo,
                                   const QString &sSheetName, int nTopMargin)
{
    TCommStringPairArray titles;
    // Titles also come from the grid or the field names alone.
    return QueryToSheet(Sender, dbgrid, dataset, titles, nSheetNo, sSheetName, nTopMargin);
}

int TCommExcelWriter::StringGridToSheet(QObject *, StringGrid *grid, int nSheetNo, const QString &sSheetName,
                                        int nTopMargin, bool)
{
    // Every grid cell, row 0 included, is written as text from the top margin down, with no title
    // row. The last parameter is not used.
    if (!grid || !IsBookOpened())
        return 0;
    SheetWorkbook::Sheet *sheet = SelectSheet(nSheetNo, sSheetName);
    if (!sheet)
        return 0;
    CellWriter out(*sheet);
    const qint64 top = qint64(nTopMargin) + 1;
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c)
            out.text(top + r, c + 1, grid->cell(c, r));
    }
    // Returns the grid's row count, not a count of non-empty rows.
    return grid->rowCount();
}

int TCommExcelWriter::ExcelDataToSheet(QObject *, IExcelWriterData *aExcelWriterData, int nSheetNo, ICommProgressInf *)
{
    if (!aExcelWriterData || !IsBookOpened())
        return 0;
    IExcelWriterData &data = *aExcelWriterData;
    // The sheet name comes from the data source for that sheet number.
    SheetWorkbook::Sheet *sheet = SelectSheet(nSheetNo, data.GetSheetName(nSheetNo));
    if (!sheet)
        return 0;
    CellWriter out(*sheet);
    const int colCount = data.GetColCount(nSheetNo);
    const int rowCount = data.GetRowCount(nSheetNo);
    // Titles go in row top margin + 1 and data rows follow. Unlike the dataset fill, dates and
    // booleans here are written from their text.
    const qint64 titleRow = qint64(data.GetTopMargin(nSheetNo)) + 1;
    for (int c = 0; c < colCount; ++c)
        out.text(titleRow, c + 1, data.GetColTitle(nSheetNo, c));

    int count = 0;
    for (int r = 0; r < rowCount; ++r) {
        const qint64 row = titleRow + 1 + r;
        for (int c = 0; c < colCount; ++c) {
            const FieldType type = data.GetColFieldType(nSheetNo, c);
            const QString text = data.GetCellText(nSheetNo, r, c);
            switch (classOf(type)) {
            case CellClass::Text:
                out.text(row, c + 1, text);
                break;
            case CellClass::Numeric:
                out.numeric(row, c + 1, text, data.GetColCellOpts(nSheetNo, c));
                break;
            case CellClass::Other:
                if (isBcd(type))
                    out.parsed(row, c + 1, text);
                else
                    out.general(row, c + 1, text);
                break;
            }
        }
        ++count;
        // Stops once NextRow returns false, and the row just written is counted. With rowCount 10
        // and NextRow failing after the third row, the result is 3.
        if (!data.NextRow())
            break;
    }
    return count;
}

QString TCommExcelWriter::TempFolder()
{
    // With TMPDIR naming a missing folder Qt's temporary path is empty, which would put the
    // private folder at the root.
    const QString temp = QDir::tempPath();
    if (!temp.isEmpty() && QFileInfo(temp).isDir())
        return temp;
    const QString fallback = QStringLiteral("/tmp");
    if (QFileInfo(fallback).isDir())
        return fallback;
    // The error text names TMPDIR only when it is set and differs from /tmp.
    const QString asked = qEnvironmentVariable("TMPDIR");
    if (asked.isEmpty() || asked == fallback)
        throw Exception(
            QStringLiteral("TCommExcelWriter.CloseBook: The temporary folder %1 does not exist.").arg(fallback));
    throw Exception(QStringLiteral("TCommExcelWriter.CloseBook: Neither the temporary folder %1 nor %2 exists.")
                        .arg(asked, fallback));
}

QString TCommExcelWriter::ShownBookFolder()
{
    const uid_t uid = ::geteuid();
    // One folder per program and effective user, for example <temp>/<program>-1000.
    const QString folder = TempFolder() + u'/' + AppPaths::programName() + u'-' + QString::number(uid);
    const QByteArray native = QFile::encodeName(folder);
    // Created with mode 0700. An existing entry (EEXIST) is accepted here and checked just below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw Exception(QStringLiteral("TCommExcelWriter.CloseBook: Cannot create the folder %1: %2.")
                            .arg(folder, systemText(errno)));
    // Another user may have put a folder or a link there first: only our own folder, closed to
    // everybody else, is used.
    struct stat st = {};
    // lstat is used, so a link is not followed. The mode must be exactly 0700: a folder left with
    // 0755 is refused, not changed.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid
        || (st.st_mode & 07777) != 0700)
        throw Exception(
            QStringLiteral("TCommExcelWriter.CloseBook: The folder %1 is not a private folder of this user.")
                .arg(folder));
    return folder;
}

void TCommExcelWriter::ShowBook(const SheetWorkbook &book) const
{
    // A new name nobody can guess, holding nothing of the user's data.
    QTemporaryFile file(ShownBookFolder() + QStringLiteral("/XXXXXX.xlsx"));
    // The file must outlive this object so that the desktop program can open it.
    file.setAutoRemove(false);
    if (!file.open())
        throw cannotSave(file.fileTemplate(), file.errorString());
    const QString path = file.fileName();
    // Closed before saveXlsx writes to it by path.
    file.close();
    // A book that failed goes, whatever failed; one that no program takes stays for the user.
    auto removeFailed = qScopeGuard([&path] { QFile::remove(path); });
    try {
        book.saveXlsx(path);
    } catch (const SheetSaveError &e) {
        throw cannotSave(path, e.reason());
    }
    removeFailed.dismiss();
    // Once saved, the file stays even when no program opens it.
    if (!DesktopOpener::instance().openFile(path))
        throw Exception(QStringLiteral("TCommExcelWriter.CloseBook: Cannot open %1.").arg(path));
}

void TCommExcelWriter::SaveBook(const SheetWorkbook &book) const
{
    // Written beside the target and put in its place only when whole; removed however the
    // writing ends otherwise.
    FileBeside file(sFilename_);
    if (!file.create())
        throw cannotSave(sFilename_, file.errorString());
    try {
        book.saveXlsx(file.path());
    } catch (const SheetSaveError &e) {
        // The message names the target, not the file beside it.
        throw cannotSave(sFilename_, e.reason());
    }
    if (!file.replaceTarget())
        throw cannotSave(sFilename_, file.errorString());
}

void TCommExcelWriter::CloseBook()
{
    if (!aWorkBook_)
        return;
    // Dropped whatever happens next: a failed close is not tried again.
    const std::unique_ptr<SheetWorkbook> book = std::move(aWorkBook_);
    // Showing takes precedence: with isShow_ set, the file name and file type are never looked at.
    if (isShow_) {
        ShowBook(*book);
        return;
    }
    // With no file name and no showing, the book is dropped without being written.
    if (sFilename_.isEmpty())
        return;
    // Checked after the book was taken out, so after this error the book is gone.
    if (aFileType_ == excelfile972003)
        throw Exception(QStringLiteral("TCommExcelWriter.CloseBook: Excel 97-2003 format is not supported."));
    SaveBook(*book);
}

int TCommExcelWriter::QueryToFileExcept(QObject *Sender, DbGrid *dbgrid, DataSet *dataset,
                                        TCommStringArray &aExceptFields, TCommStringPairArray &aUserFieldTitles,
                                        RCommExcelCellOptArray &aCellOptArray, const QString &sFilename,
                                        TCommExcelFileType aFileType, int nSheetNo, const QString &sSheetName,
                                        bool showExcel, int nTopMargin, const TUserXecelCellOptFunc &UserCellOptFunc)
{
    return runOnce(sFilename, aFileType, showExcel, [&](TCommExcelWriter &writer) {
        return writer.QueryToSheetExcept(Sender, dbgrid, dataset, aExceptFields, aUserFieldTitles, aCellOptArray,
                                         nSheetNo, sSheetName, nTopMargin, UserCellOptFunc);
    });
}

int TCommExcelWriter::QueryToFileExcept(QObject *Sender, DbGrid *dbgrid, DataSet *dataset,
                                        TCommStringArray &aExceptFields, const QString &sFilename,
                                        TCommExcelFileType aFileType, int nSheetNo, const QString &sSheetName,
                                        bool showExcel, int nTopMargin)
{
    TCommStringPairArray titles;
    RCommExcelCellOptArray cellOpts;
    return QueryToFileExcept(Sender, dbgrid, dataset, aExceptFields, titles, cellOpts, sFilename, aFileType, nSheetNo,
                             sSheetName, showExcel, nTopMargin, nullptr);
}

int TCommExcelWriter::QueryToFile(QObject *Sender, DbGrid *dbgrid, DataSet *dataset,
                                  TCommStringPairArray &aUserFieldTitles, const QString &sFilename,
                                  TCommExcelFileType aFileType, int nSheetNo, const QString &sSheetName, bool showExcel,
                                  int nTopMargin)
{
    TCommStringArray exceptFields;
    RCommExcelCellOptArray cellOpts;
    return QueryToFileExcept(Sender, dbgrid, dataset, exceptFields, aUserFieldTitles, cellOpts, sFilename, aFileType,
                             nSheetNo, sSheetName, showExcel, nTopMargin, nullptr);
}

int TCommExcelWriter::QueryToFile(QObject *Sender, DbGrid *dbgrid, DataSet *dataset, const QString &sFilename,
                                  TCommExcelFileType aFileType, int nSheetNo, const QString &sSheetName, bool showExcel,
                                  int nTopMargin)
{
    TCommStringPairArray titles;
    return QueryToFile(Sender, dbgrid, dataset, titles, sFilename, aFileType, nSheetNo, sSheetName, showExcel,
                       nTopMargin);
}

int TCommExcelWriter::StringGridToFile(QObject *Sender, StringGrid *grid, const QString &sFilename,
                                       TCommExcelFileType aFileType, int nSheetNo, const QString &sSheetName,
                                       bool showExcel, int nTopMargin, bool useStrApostrophe)
{
    return runOnce(sFilename, aFileType, showExcel, [&](TCommExcelWriter &writer) {
        return writer.StringGridToSheet(Sender, grid, nSheetNo, sSheetName, nTopMargin, useStrApostrophe);
    });
}

int TCommExcelWriter::ExcelDataToFile(QObject *Sender, IExcelWriterData *aExcelWriterData, const QString &sFilename,
                                      TCommExcelFileType aFileType, int nSheetNo, bool showExcel)
{
    return runOnce(sFilename, aFileType, showExcel, [&](TCommExcelWriter &writer) {
        return writer.ExcelDataToSheet(Sender, aExcelWriterData, nSheetNo, nullptr);
    });
}

int TCommExcelWriter::FindCellOptArray(RCommExcelCellOptArray &aCellOptArray, const QString &_sFieldName)
{
    // Returns the index of the first case-insensitive match, or -1.
    for (int i = 0; i < aCellOptArray.size(); ++i) {
        if (sameTextAZ(aCellOptArray[i].sFieldName, _sFieldName))
            return i;
    }
    return -1;
}

void TCommExcelWriter::ClearCellOptArray(RCommExcelCellOptArray &aCellOptArray)
{
    aCellOptArray.clear();
}

int TCommExcelWriter::AddCellOptArray(RCommExcelCellOptArray &aCellOptArray, const QString &_sFieldName,
                                      TCommExcelCellOptSet aOptSet)
{
    aCellOptArray.append({_sFieldName, aOptSet});
    // Duplicates are allowed; the index of the new entry is returned.
    return int(aCellOptArray.size()) - 1;
}

bool TCommExcelWriter::AddUniqueCellOptArray(RCommExcelCellOptArray &aCellOptArray, const QString &_sFieldName,
                                             TCommExcelCellOptSet aOptSet)
{
    // An existing entry keeps its options; false says nothing was added.
    if (FindCellOptArray(aCellOptArray, _sFieldName) >= 0)
        return false;
    AddCellOptArray(aCellOptArray, _sFieldName, aOptSet);
    return true;
}
