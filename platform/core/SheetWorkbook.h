#pragma once

#include "platform/core/Exception.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// A workbook held in memory and written as .xlsx in one pass (libxlsxwriter needs every sheet
// named before the first cell goes out and cannot go back to an earlier row, so everything
// waits here until saveXlsx). Sheets are numbered from 1 in their order; rows and columns count
// from 1, as a spreadsheet's cell addresses do.
//
// A cell costs 16 bytes: every row keeps its cells in one array sorted by column, and the texts
// of a sheet share one UTF-8 buffer. An overwritten or cleared text stays in the buffer until
// the workbook goes.
class SheetWorkbook
{
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;
    static constexpr int kMaxTextLength = 32767; // UTF-16 units
    static constexpr int kMaxSheetNameLength = 31;

    enum class CellKind : std::uint8_t { String, Number, DateTime, Boolean };
    // "General", "@", "yyyy-mm-dd", "hh:mm:ss", "yyyy-mm-dd hh:mm:ss".
    enum class NumberFormat : std::uint8_t { General, Text, Date, Time, DateTime };

    class Sheet
    {
    public:
        const QString &name() const { return name_; }

        // Setting a cell replaces what it held. Outside the sheet, or a text longer than
        // kMaxTextLength, raises InvalidOpError (callers check first and raise their own text).
        // An empty text with the General format clears the cell; with another format it is a
        // formatted blank cell.
        void setString(int row, int column, const QString &text, NumberFormat format = NumberFormat::General);
        void setNumber(int row, int column, double value, NumberFormat format = NumberFormat::General);
        // `serial`: days since 1899-12-30 with the time as the fraction (TDateTime). The file
        // gets the spreadsheet's serial for it (one less before 1900-03-01); a date before
        // 1900, which a spreadsheet cannot hold, goes out as the text its format shows
        // ("1899-12-31", "1899-12-31 06:00:00"), formatted "@". `format` is Date, Time or
        // DateTime; a Time keeps its serial as it is.
        void setDateTime(int row, int column, double serial, NumberFormat format);
        void setBoolean(int row, int column, bool value);
        void clearCell(int row, int column);

        // Cells held (formatted blanks included).
        qsizetype cellCount() const;

    private:
        friend class SheetWorkbook;

        struct Cell
        {
            std::uint16_t column; // 0-based
            CellKind kind;
            NumberFormat format;
            std::uint32_t length; // UTF-8 bytes of a string, without its terminating NUL
            union
            {
                double number;
                std::uint64_t offset; // of a string in text_
            };
        };
        static_assert(sizeof(Cell) == 16, "a cell must stay at 16 bytes");

        struct Row
        {
            std::uint32_t number; // 0-based
            std::vector<Cell> cells;
        };

        explicit Sheet(QString name) : name_(std::move(name)) {}
        void put(int row, int column, Cell cell);
        static void checkAddress(int row, int column);

        QString name_;
        std::vector<Row> rows_; // sorted by number
        std::string text_;      // every string, each followed by a NUL
    };

    // A new workbook with one sheet, "Sheet1".
    SheetWorkbook();

    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    // number 1..sheetCount(); raises InvalidOpError outside. The reference stays valid while
    // the workbook lives (adding sheets moves none).
    Sheet &sheet(int number);

    // Adds a sheet after the last one, named "Sheet<k>" with k the lowest number above the
    // count that no sheet's name takes. Returns its number.
    int addSheet();

    // Refuses (InvalidOpError) a name that isValidSheetName rejects or that another sheet has
    // already, compared folding A to Z.
    void setSheetName(int number, const QString &name);
    // Not empty, at most kMaxSheetNameLength UTF-16 units, no ' at either end and none of
    // [ ] : * ? / \.
    static bool isValidSheetName(const QString &name);
    // The number of the sheet with that name (folding A to Z), or 0.
    int findSheet(const QString &name) const;

    // Writes the workbook to `path` (replacing a file there): sheets in order, rows ascending,
    // cells by column. Rows go out as they are met (libxlsxwriter's constant-memory mode), and
    // its temporary files go to `path`'s folder. Numbers are written with "." whatever the
    // process locale; texts holding "_xHHHH_" read back as they are. The finished file is read
    // back, and a write that did not arrive whole (a full disk, a file size limit) fails the
    // save. Raises SheetSaveError when it cannot; a failed closing step may leave a partial or
    // damaged file at `path`, which the caller removes.
    void saveXlsx(const QString &path) const;

private:
    class Saver;

    std::deque<Sheet> sheets_;
};

// The file could not be written; reason() is the library's or the system's text, without a
// final full stop.
class SheetSaveError : public IoError
{
public:
    SheetSaveError(const QString &path, QString reason);
    const QString &reason() const { return reason_; }

private:
    QString reason_;
};
