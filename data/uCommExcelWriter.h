#pragma once

#include "common/uCommDefines.h"
#include "platform/core/SheetWorkbook.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class DataSet;
class DbGrid;
class ICommProgressInf;
class QObject;
class StringGrid;

// The format a saved workbook is written in.
enum TCommExcelFileType {
    excelfileAny = 0,    // .xlsx
    excelfile972003 = 1, // Excel 97-2003: refused, it cannot be written here
};

// The cell options of one dataset field; names compare folding A to Z (two empty names match).
struct RCommExcelCellOpt
{
    QString sFieldName;
    TCommExcelCellOptSet OptSet;
};
using RCommExcelCellOptArray = QList<RCommExcelCellOpt>;

// Decides the options of every data cell, row by row, in place of the column's own.
using TUserXecelCellOptFunc = std::function<TCommExcelCellOptSet(DataSet &dataset, const QString &aFieldName)>;

// One candidate column of the dataset filler.
struct RFieldInfo
{
    QString sFieldName;
    bool useFlag = true; // the column is written
    QString sDispTitle;  // its title in the title row
    int idxDataset = -1; // the field's index in the dataset, -1 for none
    TCommExcelCellOptSet CellOpts;
};

// Copies tables into the sheets of a new workbook held in memory: a dataset (optionally seen
// through a data grid's columns), a string grid, or any IExcelWriterData. Closing the book
// either shows it (writes a new .xlsx into a folder private to the user and hands it to the
// desktop's spreadsheet program) or saves it to the file name given.
//
// Cells follow what the spreadsheet made of the text it was given: title and text cells are
// strings formatted "@" (never with a leading apostrophe, never a formula); a numeric column's
// text becomes a number when it reads as one under the regional settings, else a string; an
// empty text leaves the cell empty; dates, times and Booleans keep their kind.
//
// Sender arguments are accepted and not used. Failures while cells are written, and while the
// book is closed, reach the caller; a sheet that cannot be selected or named makes a filler
// return 0 without writing.
class TCommExcelWriter
{
public:
    // With preOpen a new book with one sheet, "Sheet1", is held at once; without it the writer
    // never holds one and every filler returns 0.
    TCommExcelWriter(const QString &sFilename, TCommExcelFileType aFileType, bool isShow, bool preOpen);
    // Closes a book that is still open; a failure then is logged (logError), or written to
    // stderr when the log cannot be written. Never raises.
    ~TCommExcelWriter();
    TCommExcelWriter(const TCommExcelWriter &) = delete;
    TCommExcelWriter &operator=(const TCommExcelWriter &) = delete;

    bool IsBookOpened() const { return aWorkBook_ != nullptr; }

    // Fills the sheet from the dataset's records in their current order: a title row at
    // nTopMargin + 1, then one row per record. Columns are the grid's (visible ones bound to a
    // visible field, in grid order) or, without a grid, the dataset's fields. Excepted fields,
    // user titles and cell options go by field name. The record position and the dataset's
    // controls are restored also when the fill fails. Returns the number of data rows.
    int QueryToSheetExcept(QObject *Sender, DbGrid *dbgrid, DataSet *dataset, TCommStringArray &aExceptFields,
                           TCommStringPairArray &aUserFieldTitles, RCommExcelCellOptArray &aCellOptArray, int nSheetNo,
                           const QString &sSheetName, int nTopMargin, const TUserXecelCellOptFunc &UserCellOptFunc);
    int QueryToSheet(QObject *Sender, DbGrid *dbgrid, DataSet *dataset, TCommStringPairArray &aUserFieldTitles,
                     int nSheetNo, const QString &sSheetName, int nTopMargin);
    int QueryToSheet(QObject *Sender, DbGrid *dbgrid, DataSet *dataset, int nSheetNo, const QString &sSheetName,
                     int nTopMargin);
    // Every cell of the grid, fixed ones included, as "@" strings from sheet row nTopMargin + 1;
    // no title row of its own. Returns the grid's row count. useStrApostrophe is accepted: text
    // cells are always kept as text.
    int StringGridToSheet(QObject *Sender, StringGrid *grid, int nSheetNo, const QString &sSheetName, int nTopMargin,
                          bool useStrApostrophe);
    // A title row over every column, then rows until the row count or until NextRow says
    // false. Returns the rows written. aProgress is accepted and not used.
    int ExcelDataToSheet(QObject *Sender, IExcelWriterData *aExcelWriterData, int nSheetNo,
                         ICommProgressInf *aProgress);

    // Shows or saves the book and drops it; nothing when none is open. Raises
    // "TCommExcelWriter.CloseBook: Cannot open <file>." when no program takes a shown book (the
    // file stays), "... Excel 97-2003 format is not supported." for that format, and
    // "... Cannot save <path>: <reason>." when the file cannot be written.
    void CloseBook();

    // One writer per call, made with preOpen, that fills one sheet and is closed also when the
    // fill fails (a failure of the close then wins, as a finally step's would).
    static int QueryToFileExcept(QObject *Sender, DbGrid *dbgrid, DataSet *dataset, TCommStringArray &aExceptFields,
                                 TCommStringPairArray &aUserFieldTitles, RCommExcelCellOptArray &aCellOptArray,
                                 const QString &sFilename, TCommExcelFileType aFileType, int nSheetNo,
                                 const QString &sSheetName, bool showExcel, int nTopMargin,
                                 const TUserXecelCellOptFunc &UserCellOptFunc);
    static int QueryToFileExcept(QObject *Sender, DbGrid *dbgrid, DataSet *dataset, TCommStringArray &aExceptFields,
                                 const QString &sFilename, TCommExcelFileType aFileType, int nSheetNo,
                                 const QString &sSheetName, bool showExcel, int nTopMargin);
    static int QueryToFile(QObject *Sender, DbGrid *dbgrid, DataSet *dataset, TCommStringPairArray &aUserFieldTitles,
                           const QString &sFilename, TCommExcelFileType aFileType, int nSheetNo,
                           const QString &sSheetName, bool showExcel, int nTopMargin);
    static int QueryToFile(QObject *Sender, DbGrid *dbgrid, DataSet *dataset, const QString &sFilename,
                           TCommExcelFileType aFileType, int nSheetNo, const QString &sSheetName, bool showExcel,
                           int nTopMargin);
    static int StringGridToFile(QObject *Sender, StringGrid *grid, const QString &sFilename,
                                TCommExcelFileType aFileType, int nSheetNo, const QString &sSheetName, bool showExcel,
                                int nTopMargin, bool useStrApostrophe);
    static int ExcelDataToFile(QObject *Sender, IExcelWriterData *aExcelWriterData, const QString &sFilename,
                               TCommExcelFileType aFileType, int nSheetNo, bool showExcel);

    // The first entry named _sFieldName, or -1.
    static int FindCellOptArray(RCommExcelCellOptArray &aCellOptArray, const QString &_sFieldName);
    static void ClearCellOptArray(RCommExcelCellOptArray &aCellOptArray);
    // Appends, also when the name is there already; returns the new entry's index.
    static int AddCellOptArray(RCommExcelCellOptArray &aCellOptArray, const QString &_sFieldName,
                               TCommExcelCellOptSet aOptSet);
    // Appends only when the name is not there yet (an existing entry is left as it is).
    static bool AddUniqueCellOptArray(RCommExcelCellOptArray &aCellOptArray, const QString &_sFieldName,
                                      TCommExcelCellOptSet aOptSet);

    // The folder shown books are written to: "<temp>/<program>-<uid>", made with mode 0700 when
    // missing. Raises unless it is a real folder (not a link) of this user with mode 0700.
    static QString ShownBookFolder();
    // Qt's temporary folder (TMPDIR, else /tmp) when it exists, else /tmp; raises when that
    // does not exist either.
    static QString TempFolder();

private:
    void StartExcel();
    // The sheet to fill, or nullptr when no book is open or it cannot be selected or named.
    SheetWorkbook::Sheet *SelectSheet(int nSheetNo, const QString &sSheetName);
    static std::vector<RFieldInfo> FieldInfos(DbGrid *dbgrid, DataSet &dataset, const TCommStringArray &aExceptFields,
                                              const TCommStringPairArray &aUserFieldTitles,
                                              RCommExcelCellOptArray &aCellOptArray);
    void ShowBook(const SheetWorkbook &book) const;
    void SaveBook(const SheetWorkbook &book) const;

    bool isShow_;
    QString sFilename_;
    TCommExcelFileType aFileType_;
    std::unique_ptr<SheetWorkbook> aWorkBook_;
};
