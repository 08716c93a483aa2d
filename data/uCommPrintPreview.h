#pragma once

#include <QString>
#include <memory>
#include <vector>

class DataSet;
class DbGrid;
class PageCanvas;
class StringGrid;

// Which kind of grid a print column model was filled from.
enum TCommPreviewGridType { ppgtDBGrid = 0, ppgtStringGrid = 1 };

// A column's text alignment.
enum TAlignment { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// One printable column.
struct RCommPrintPreviewCol
{
    bool Use = false;
    QString FieldName; // data grid: the field's name; string grid: the column index as text
    QString Title;
    TAlignment Alignment = taLeftJustify;
    int Length = 0; // width on screen in letters "A" of the grid's font
};

using RCommPrintPreviewColArray = std::vector<RCommPrintPreviewCol>;

// A grid of either kind, as the print forms keep it; which one is meant follows the model's
// grid type.
class TCommPrintPreviewGrid
{
public:
    TCommPrintPreviewGrid() = default;
    TCommPrintPreviewGrid(DbGrid *grid) : dbGrid_(grid) {}
    TCommPrintPreviewGrid(StringGrid *grid) : stringGrid_(grid) {}

    DbGrid *dbGrid() const { return dbGrid_; }
    StringGrid *stringGrid() const { return stringGrid_; }

private:
    DbGrid *dbGrid_ = nullptr;
    StringGrid *stringGrid_ = nullptr;
};

// The print column model: the printable columns of a grid on screen, and a record cursor over
// its rows that works alike for both kinds of grid. The grid and its dataset belong to the
// caller and must outlive the model's use of them.
//
// Between Initialize and Finalize on a data grid the dataset's controls stay disabled and its
// current record moves with the cursor; Finalize (or the model's end) puts both back.
class TCommPrintPreviewColumns
{
public:
    TCommPrintPreviewColumns();
    ~TCommPrintPreviewColumns();
    TCommPrintPreviewColumns(const TCommPrintPreviewColumns &) = delete;
    TCommPrintPreviewColumns &operator=(const TCommPrintPreviewColumns &) = delete;

    // The grid's first row is a header row, not data. Initially true.
    bool SkipFirstLine() const { return skipFirstLine_; }
    void SetSkipFirstLine(bool skip) { skipFirstLine_ = skip; }
    TCommPreviewGridType GridType() const { return gridType_; }

    // Fills the list from a data grid on its dataset QR: one entry per column that is visible,
    // titled and bound to a field QR has under exactly that name. Saves QR's record number and
    // disables its controls.
    void Initialize(DbGrid *grid, DataSet *QR);
    // Puts QR back on the saved record and enables its controls again.
    void Finalize(DbGrid *grid, DataSet *QR);
    // Fills the list from a string grid: entry c describes column c, in use when its column
    // item has a caption and the column a width.
    void Initialize(StringGrid *grid);
    // Nothing to put back.
    void Finalize(StringGrid *grid);

    int ColCount() const { return static_cast<int>(Cols_.size()); }
    // Data rows: the dataset's record count or the grid's row count, one less when the first
    // line is skipped and the count is above 0.
    int RecordCount(TCommPrintPreviewGrid grid) const;
    // The grid row of data row idx.
    int IndexToRaw(int idx) const { return skipFirstLine_ ? idx + 1 : idx; }
    // The first entry titled exactly sTitle, or -1.
    int IndexOfTitle(TCommPrintPreviewGrid grid, const QString &sTitle) const;

    // The record cursor. A data grid's cursor is its dataset's, in the order shown, and visits
    // every record (a skipped first line only lowers RecordCount).
    void First(TCommPrintPreviewGrid grid);
    void Next(TCommPrintPreviewGrid grid);
    bool Eof(TCommPrintPreviewGrid grid) const;
    // The current row's text in a column ("" at the end). A data grid raises the dataset's
    // error for an unknown field name; a string grid reads column CleanStrToIntDef(name, 0),
    // "" beyond its last row.
    QString AsString(TCommPrintPreviewGrid grid, const QString &sFieldName) const;
    // Puts the cursor on data row idx (0-based) at once, where First and idx times Next would.
    void Seek(TCommPrintPreviewGrid grid, int idx);

    // Entry Index; outside the list False, "", taLeftJustify and 0.
    bool UseOf(int Index) const;
    QString FieldNameOf(int Index) const;
    QString TitleOf(int Index) const;
    TAlignment AlignOf(int Index) const;
    int LengthOf(int Index) const;

    // A width on screen in letters of `letterWidth`, halves to even (150 / 7 is 21, 105 / 10 is
    // 10, 115 / 10 is 12); 0 for a letter of no width.
    static int LengthOfWidth(int width, double letterWidth);

private:
    // Restores a dataset's record number and enables its controls when it goes.
    class DataSetHold;

    const RCommPrintPreviewCol *entry(int index) const;
    DataSet *dataSetOf(TCommPrintPreviewGrid grid) const;

    bool skipFirstLine_ = true;
    TCommPreviewGridType gridType_ = ppgtDBGrid;
    int nRowIdx_ = 0;
    RCommPrintPreviewColArray Cols_;
    // The dataset's saved record number and disabled controls, from Initialize to Finalize.
    std::unique_ptr<DataSetHold> hold_;
};

// The default printer's name; "" when none is set.
QString GetDefaultPrinterName();
// 80 % of the height of "A" on the canvas, in hundredths of the canvas's unit (millimetres on a
// page canvas).
double ScaledTextHeight(const PageCanvas &Canvas);
// Where text of alignment a is anchored in a cell w wide: w right, w / 2 centred, 1.0 left.
double AlignOffset(int w, TAlignment a);
// The same; the third argument does not enter the result.
double AlignOffsetF(int w, TAlignment a, double f);
double RealToDouble(double x);
