/*
 * Builds a print column model from either a data-bound grid or a string grid and gives both the
 * same row cursor. Initialize copies each printable column's field name, title, alignment and
 * width in letters into Cols_, and the *Of accessors read Cols_ by index with fallbacks outside
 * it. For a data grid the cursor methods move the dataset itself, found through dataSetOf, while a
 * DataSetHold made in Initialize keeps the dataset's record number and disabled controls until
 * Finalize or destruction. For a string grid the cursor is only nRowIdx_. The free functions at
 * the end are small helpers for page layout.
 */
#include "data/uCommPrintPreview.h"

#include "common/uCommString.h"
#include "platform/db/DataSet.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/KeptRecNo.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/PageCanvas.h"
#include "platform/ui/PrinterService.h"
#include "platform/ui/StringGrid.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace {

// Right is tested before centre, so a value carrying both horizontal flags maps to taRightJustify;
// no horizontal flag at all, including 0, gives taLeftJustify.
TAlignment alignmentOf(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return taRightJustify;
    if (alignment & Qt::AlignHCenter)
        return taCenter;
    return taLeftJustify;
}

// The dataset's field named exactly `name` (case counts), first in field order.
Field *exactField(const DataSet &dataSet, const QString &name)
{
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        if (dataSet.field(i)->fieldName() == name)
            return dataSet.field(i);
    }
    // Initialize drops a column whose name finds no field here rather than failing.
    return nullptr;
}

} // namespace

class TCommPrintPreviewColumns::DataSetHold
{
public:
    // The controls are disabled before the record number is taken, following declaration order;
    // the dataset must outlive this object.
    explicit DataSetHold(DataSet &dataSet) : controls_(dataSet), recNo_(dataSet) {}

private:
    // Members go in reverse: the record first, then the controls with one reset.
    DisabledControls controls_;
    KeptRecNo recNo_;
};

TCommPrintPreviewColumns::TCommPrintPreviewColumns() = default;

TCommPrintPreviewColumns::~TCommPrintPreviewColumns()
{
    Cols_.clear();
}

void TCommPrintPreviewColumns::Initialize(DbGrid *grid, DataSet *QR)
{
    // Initialize may be called again: the earlier columns and any earlier hold are dropped first.
    Cols_.clear();
    gridType_ = ppgtDBGrid;
    // The old hold goes before the new one is built, so a previous dataset gets its record and
    // controls back before QR's are saved; when QR is that same dataset, the restored record is
    // what gets saved, not one the cursor moved to.
    hold_.reset();
    // QR is dereferenced here and must not be null.
    hold_ = std::make_unique<DataSetHold>(*QR);
    for (const GridColumn &column : grid->columns()) {
        // Columns lacking a field name, a title or visibility never enter Cols_, so a data grid's
        // entry indexes need not match its column indexes.
        if (column.fieldName.isEmpty() || column.title.isEmpty() || !column.visible)
            continue;
        const Field *field = exactField(*QR, column.fieldName);
        if (!field)
            continue;
        RCommPrintPreviewCol col;
        col.Use = true;
        col.FieldName = column.fieldName;
        col.Title = column.title;
        // A column alignment of 0 (none set) falls back to the field's own alignment.
        col.Alignment = alignmentOf(column.alignment ? column.alignment : field->alignment());
        // Example: a column 80 pixels wide with an "A" 8 pixels wide gives Length 10.
        col.Length = LengthOfWidth(column.width, QFontMetricsF(grid->font()).horizontalAdvance(QLatin1Char('A')));
        Cols_.push_back(col);
    }
}

void TCommPrintPreviewColumns::Finalize(DbGrid *, DataSet *)
{
    // Destroying the hold restores the saved record and re-enables the controls; both arguments go
    // unused.
    hold_.reset();
}

void TCommPrintPreviewColumns::Initialize(StringGrid *grid)
{
    Cols_.clear();
    gridType_ = ppgtStringGrid;
    // A string grid needs no hold, but resetting it still restores a dataset left from an earlier
    // data-grid Initialize.
    hold_.reset();
    const double letter = QFontMetricsF(grid->font()).horizontalAdvance(QLatin1Char('A'));
    for (int c = 0; c < grid->columnCount(); ++c) {
        RCommPrintPreviewCol col;
        const QString caption = grid->columnCaption(c);
        const int width = grid->columnWidth(c);
        // Unlike the data-grid path, every column gets an entry, unused ones keeping Use false and
        // empty text, so entry c stays column c and FieldName can carry c.
        if (!caption.isEmpty() && width > 0) {
            col.Use = true;
            col.FieldName = QString::number(c);
            col.Title = caption;
            col.Alignment = alignmentOf(grid->columnAlignment(c));
            col.Length = LengthOfWidth(width, letter);
        }
        Cols_.push_back(col);
    }
}

void TCommPrintPreviewColumns::Finalize(StringGrid *) {}

DataSet *TCommPrintPreviewColumns::dataSetOf(TCommPrintPreviewGrid grid) const
{
    // A string-grid model, or a wrapper holding no data grid, yields nullptr, which the cursor
    // methods treat as no dataset.
    return gridType_ == ppgtDBGrid && grid.dbGrid() ? grid.dbGrid()->dataSet() : nullptr;
}

int TCommPrintPreviewColumns::RecordCount(TCommPrintPreviewGrid grid) const
{
    int count = 0;
    if (gridType_ == ppgtStringGrid)
        count = grid.stringGrid() ? grid.stringGrid()->rowCount() : 0;
    else if (const DataSet *dataSet = dataSetOf(grid))
        count = dataSet->recordCount();
    // Example: 11 rows with the first line skipped give 10; a count of 0 stays 0 rather than -1.
    return skipFirstLine_ && count > 0 ? count - 1 : count;
}

int TCommPrintPreviewColumns::IndexOfTitle(TCommPrintPreviewGrid, const QString &sTitle) const
{
    for (int i = 0; i < ColCount(); ++i) {
        // Case-sensitive match; the grid argument is not used.
        if (Cols_[static_cast<size_t>(i)].Title == sTitle)
            return i;
    }
    return -1;
}

void TCommPrintPreviewColumns::First(TCommPrintPreviewGrid grid)
{
    nRowIdx_ = 0;
    if (DataSet *dataSet = dataSetOf(grid))
        dataSet->first();
}

void TCommPrintPreviewColumns::Next(TCommPrintPreviewGrid grid)
{
    // Stopping at the end keeps nRowIdx_ from passing the end and the dataset from being moved
    // past it.
    if (Eof(grid))
        return;
    ++nRowIdx_;
    if (DataSet *dataSet = dataSetOf(grid))
        dataSet->next();
}

bool TCommPrintPreviewColumns::Eof(TCommPrintPreviewGrid grid) const
{
    if (gridType_ == ppgtStringGrid)
        return nRowIdx_ >= RecordCount(grid);
    const DataSet *dataSet = dataSetOf(grid);
    return !dataSet || dataSet->eof();
}

QString TCommPrintPreviewColumns::AsString(TCommPrintPreviewGrid grid, const QString &sFieldName) const
{
    if (Eof(grid))
        return QString();
    if (gridType_ == ppgtStringGrid)
        return grid.stringGrid()->cell(CleanStrToIntDef(sFieldName, 0), IndexToRaw(nRowIdx_));
    // Eof returned false, so a dataset exists; the value follows the dataset's current record as
    // moved by First, Next and Seek.
    return dataSetOf(grid)->fieldByName(sFieldName)->displayText();
}

void TCommPrintPreviewColumns::Seek(TCommPrintPreviewGrid grid, int idx)
{
    // A negative index is treated as 0.
    nRowIdx_ = std::max(idx, 0);
    DataSet *dataSet = dataSetOf(grid);
    if (!dataSet)
        return;
    // setRecNo is 1-based, so data row 4 is record 5; an index at or past the count moves past the
    // last record, where repeated Next would end.
    if (nRowIdx_ < dataSet->recordCount()) {
        dataSet->setRecNo(nRowIdx_ + 1);
    } else {
        dataSet->last();
        dataSet->next();
    }
}

const RCommPrintPreviewCol *TCommPrintPreviewColumns::entry(int index) const
{
    // The bounds check shared by the *Of accessors, which turn nullptr into their fallback values.
    return index >= 0 && index < ColCount() ? &Cols_[static_cast<size_t>(index)] : nullptr;
}

bool TCommPrintPreviewColumns::UseOf(int Index) const
{
    const auto *col = entry(Index);
    return col && col->Use;
}

QString TCommPrintPreviewColumns::FieldNameOf(int Index) const
{
    const auto *col = entry(Index);
    return col ? col->FieldName : QString();
}

QString TCommPrintPreviewColumns::TitleOf(int Index) const
{
    const auto *col = entry(Index);
    return col ? col->Title : QString();
}

TAlignment TCommPrintPreviewColumns::AlignOf(int Index) const
{
    const auto *col = entry(Index);
    return col ? col->Alignment : taLeftJustify;
}

int TCommPrintPreviewColumns::LengthOf(int Index) const
{
    const auto *col = entry(Index);
    return col ? col->Length : 0;
}

int TCommPrintPreviewColumns::LengthOfWidth(int width, double letterWidth)
{
    // std::nearbyint rounds in the current floating-point mode, so the half-way results hold under
    // the default mode.
    return letterWidth > 0 ? static_cast<int>(std::nearbyint(width / letterWidth)) : 0;
}

QString GetDefaultPrinterName()
{
    return PrinterService::defaultPrinterName();
}

double ScaledTextHeight(const PageCanvas &Canvas)
{
    // Example: a text height of 500 gives 500 * 0.8 / 100 = 4.
    return Canvas.TextHeight(QStringLiteral("A")) * 0.8 / 100;
}

double AlignOffset(int w, TAlignment a)
{
    switch (a) {
    case taRightJustify:
        return w;
    case taCenter:
        return w / 2.0;
    case taLeftJustify:
        break;
    }
    // Left alignment and any value outside the enum reach this shared return.
    return 1.0;
}

double AlignOffsetF(int w, TAlignment a, double)
{
    return AlignOffset(w, a);
}

double RealToDouble(double x)
{
    return x;
}
