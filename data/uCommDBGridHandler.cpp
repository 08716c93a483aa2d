/*
 * Attaches to a DbGrid and its dataset to add Enter-key navigation, per-column tab stops,
 * title-click sorting, position helpers and check-box cells. The constructor saves the grid's
 * enter, key, mouse and drawing hooks and installs its own, which call the saved ones first. The
 * destructor disconnects the model signals and puts every saved hook back. Two bool vectors, one
 * entry per grid column, decide where Enter and GetFirstColIndex stop, and the model's column
 * signals keep them in step. Sorting works only on a MemTable, through index pairs named after a
 * field plus _asc or _desc.
 */
#include "data/uCommDBGridHandler.h"

#include "common/uCommUtils.h"
#include "platform/core/Exception.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DisabledControls.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridColumn.h"

#include <QAbstractItemModel>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>
#include <climits>

namespace {

// Suffixes of the two index definitions AddIndexField makes per field. ExistIndexField,
// SetIndexField and SetOrToggleIndexField find an index only by these names.
const QString kAscSuffix = QStringLiteral("_asc");
const QString kDescSuffix = QStringLiteral("_desc");

// Narrows a 64-bit sum back to int by saturating: INT_MAX + 1, computed in long long, becomes
// INT_MAX instead of wrapping to INT_MIN.
int clampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// A null field counts as not boolean, so the check-box helpers do nothing for a cell or selection
// without a field.
bool isBooleanField(const Field *f)
{
    return f && f->dataType() == ftBoolean;
}

} // namespace

TCommDBGridHandler::TCommDBGridHandler(DbGrid *aGrid, bool activate, bool isMemoryDataset) : aGrid_(aGrid)
{
    // A null grid and a grid without a dataset both raise here, so a handler only exists for a
    // grid that had a dataset when it was built.
    DataSet *ds = aGrid ? aGrid->dataSet() : nullptr;
    if (!ds)
        throw Exception(QStringLiteral("TCommDBGridHandler.Create: Grid has no data source."));
    // A MemTable is treated as in-memory regardless of the flag; the flag lets the caller mark
    // other datasets the same way.
    isMemoryDataset_ = qobject_cast<MemTable *>(ds) != nullptr || isMemoryDataset;

    // Both vectors start with every column a tab stop, and columns added later also default to
    // true.
    const auto columns = static_cast<size_t>(aGrid->columnCount());
    ColTabStop_.assign(columns, true);
    UseColTabStop_.assign(columns, true);

    // Opened before any hook goes in: a dataset that fails to open leaves the grid untouched.
    if (activate) {
        // Only an in-memory MemTable is closed and recreated before opening; any other dataset is
        // only opened.
        if (auto *mt = qobject_cast<MemTable *>(ds); mt && isMemoryDataset_) {
            mt->close();
            mt->createDataSet();
        }
        ds->open();
    }

    // The originals are kept so that the new hooks can call them first and the destructor can
    // restore them.
    FOnEnterOrg_ = aGrid->onEnter();
    FOnKeyDownOrg_ = aGrid->onKeyDown();
    FOnKeyPressOrg_ = aGrid->onKeyPress();
    FOnMouseMoveOrg_ = aGrid->onMouseMove();
    // Not replaced, only saved: a drawing hook set later calls this helper, so it goes with it.
    FOnDrawColumnCellOrg_ = aGrid->onDrawColumnCell();
    // These lambdas capture this, so they must not outlive the handler; the destructor replaces
    // them with the saved originals.
    aGrid->setOnEnter([this] { gridEnter(); });
    aGrid->setOnKeyDown([this](int &key, Qt::KeyboardModifiers m) { gridKeyDown(key, m); });
    aGrid->setOnKeyPress([this](QChar &ch) { gridKeyPress(ch); });
    aGrid->setOnMouseMove([this](Qt::KeyboardModifiers m, const QPoint &pos) { gridMouseMove(m, pos); });

    // A title click sorts, and a sort can fail: shown by the barrier, the grid goes on.
    connections_.push_back(Application::connectHandled(aGrid, &DbGrid::titleClicked, aGrid,
                                                       [this](const QString &name) { titleClicked(name); }));
    // The tab-stop vectors are indexed by column, so every column change in the model is mirrored.
    // A reset only fixes their length, keeping entries by index and adding true for new columns.
    QAbstractItemModel *model = aGrid->dataSetModel();
    connections_.push_back(
        QObject::connect(model, &QAbstractItemModel::columnsInserted, aGrid,
                         [this](const QModelIndex &, int first, int last) { columnsInserted(first, last); }));
    connections_.push_back(
        QObject::connect(model, &QAbstractItemModel::columnsRemoved, aGrid,
                         [this](const QModelIndex &, int first, int last) { columnsRemoved(first, last); }));
    connections_.push_back(QObject::connect(model, &QAbstractItemModel::columnsMoved, aGrid,
                                            [this](const QModelIndex &, int start, int end, const QModelIndex &,
                                                   int destination) { columnsMoved(start, end, destination); }));
    connections_.push_back(
        QObject::connect(model, &QAbstractItemModel::modelReset, aGrid, [this] { syncTabStopLength(); }));
}

TCommDBGridHandler::~TCommDBGridHandler()
{
    // Disconnected first, so no model signal can reach the handler while it is being destroyed.
    for (const auto &c : connections_)
        QObject::disconnect(c);
    if (!aGrid_)
        return;
    // The grid may outlive us: it must never call into a freed helper.
    aGrid_->setOnEnter(FOnEnterOrg_);
    aGrid_->setOnKeyDown(FOnKeyDownOrg_);
    aGrid_->setOnKeyPress(FOnKeyPressOrg_);
    aGrid_->setOnMouseMove(FOnMouseMoveOrg_);
    aGrid_->setOnDrawColumnCell(FOnDrawColumnCellOrg_);
}

DataSet *TCommDBGridHandler::GetDataSet() const
{
    return aGrid_ ? aGrid_->dataSet() : nullptr;
}

MemTable *TCommDBGridHandler::memTable() const
{
    return qobject_cast<MemTable *>(GetDataSet());
}

// True only for an open dataset with at least one row. The row helpers below answer -1 or false
// when it is not.
bool TCommDBGridHandler::usable() const
{
    const DataSet *ds = GetDataSet();
    return ds && ds->active() && !ds->isEmpty();
}

// ---- hooks -------------------------------------------------------------------------------

void TCommDBGridHandler::gridEnter()
{
    if (FOnEnterOrg_)
        FOnEnterOrg_();
    if (aGrid_)
        aGrid_->viewport()->update();
}

void TCommDBGridHandler::gridKeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    if (FOnKeyDownOrg_)
        FOnKeyDownOrg_(key, modifiers);
    DataSet *ds = GetDataSet();
    // Only Return and Enter on an open dataset are handled here. Every other key goes on after the
    // saved handler has seen it.
    if (!ds || !ds->active() || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return;
    // Called from inside the grid's key handling: nothing may escape into Qt.
    try {
        // The edit is committed first, so the typed value lands in the current row. Next then
        // looks for the next tab-stop column after the selected one, or else moves to the next
        // row.
        CommitText();
        Next(aGrid_->selectedIndex(), ds->recNo());
    } catch (...) {
        Application::handleCurrentException();
    }
}

void TCommDBGridHandler::gridKeyPress(QChar &ch)
{
    if (FOnKeyPressOrg_)
        FOnKeyPressOrg_(ch);
    // Enter was handled on key down; the grid (and a dialog around it) must not act on it too.
    if (ch == QChar(u'\r'))
        ch = QChar();
}

void TCommDBGridHandler::gridMouseMove(Qt::KeyboardModifiers modifiers, const QPoint &pos)
{
    if (FOnMouseMoveOrg_)
        FOnMouseMoveOrg_(modifiers, pos);
    // Without index pairs no title click can sort, so the cursor is left as it is.
    if (!aGrid_ || GetIndexFieldCount() <= 0)
        return;
    if (aGrid_->isTitlePoint(pos))
        aGrid_->setCursor(Qt::PointingHandCursor);
    else
        aGrid_->unsetCursor();
}

void TCommDBGridHandler::titleClicked(const QString &fieldName)
{
    // A title whose field has no ascending index is ignored. Otherwise the first click sorts
    // ascending and later clicks toggle the direction.
    if (!fieldName.isEmpty() && ExistIndexField(fieldName))
        SetOrToggleIndexField(fieldName, false);
}

// ---- tab-stop arrays in step with the columns --------------------------------------------

void TCommDBGridHandler::syncTabStopLength()
{
    // Resizing keeps the existing entries by index, fills new ones with true and drops the tail
    // when shrinking. Each column handler and setter calls this last, so afterwards the vectors
    // match columnCount.
    const auto n = static_cast<size_t>(aGrid_ ? aGrid_->columnCount() : 0);
    if (ColTabStop_.size() != n)
        ColTabStop_.resize(n, true);
    if (UseColTabStop_.size() != n)
        UseColTabStop_.resize(n, true);
}

void TCommDBGridHandler::columnsInserted(int first, int last)
{
    for (auto *v : {&ColTabStop_, &UseColTabStop_}) {
        // A range the vector cannot hold is skipped, and syncTabStopLength then only fixes the
        // length. Example: with size 4, inserting columns 1 to 2 puts two true entries at index 1,
        // giving size 6.
        if (first < 0 || first > static_cast<int>(v->size()) || last < first)
            continue;
        v->insert(v->begin() + first, static_cast<size_t>(last - first + 1), true);
    }
    syncTabStopLength();
}

void TCommDBGridHandler::columnsRemoved(int first, int last)
{
    for (auto *v : {&ColTabStop_, &UseColTabStop_}) {
        // Example: with size 5, first 1 and last 2 remove entries 1 and 2, leaving size 3.
        if (first < 0 || last >= static_cast<int>(v->size()) || last < first)
            continue;
        v->erase(v->begin() + first, v->begin() + last + 1);
    }
    syncTabStopLength();
}

void TCommDBGridHandler::columnsMoved(int start, int end, int destination)
{
    // A column keeps its tab-stop switches when it moves.
    for (auto *v : {&ColTabStop_, &UseColTabStop_}) {
        const int size = static_cast<int>(v->size());
        if (start < 0 || end >= size || end < start || destination < 0 || destination > size)
            continue;
        // destination is an index from before the move, so when it lies past the block it is
        // reduced by the block's length after erasing. Example: size 5, block 1 to 2, destination
        // 4: erasing leaves 3 entries, at = 4 - 2 = 2, and the block lands in front of old column
        // 4.
        const std::vector<bool> block(v->begin() + start, v->begin() + end + 1);
        v->erase(v->begin() + start, v->begin() + end + 1);
        const int at = destination > end ? destination - (end - start + 1) : destination;
        v->insert(v->begin() + at, block.begin(), block.end());
    }
    syncTabStopLength();
}

bool TCommDBGridHandler::isTabStop(int col) const
{
    return GetColTabStop(col) && GetUseColTabStop(col);
}

// ---- navigation --------------------------------------------------------------------------

void TCommDBGridHandler::Next(int ACurrCol, int ACurrRow)
{
    DataSet *ds = GetDataSet();
    if (!ds)
        return;
    const int count = aGrid_->columnCount();
    // The search starts at the column after ACurrCol, and a negative column starts at 0. The long
    // long loop variable keeps ACurrCol + 1 from overflowing at INT_MAX.
    for (long long c = std::max(0LL, static_cast<long long>(ACurrCol) + 1); c < count; ++c) {
        const int col = static_cast<int>(c);
        if (isTabStop(col) && aGrid_->column(col).visible) {
            // The cursor is set back to ACurrRow, capped at the record count, before the column is
            // selected.
            ds->setRecNo(std::min(ds->recordCount(), ACurrRow));
            SelectColumn(col);
            return;
        }
    }
    // When no later tab-stop column exists, the cursor moves to the next row and selects its first
    // tab-stop column. On the last row nothing changes.
    if (ds->eof())
        return;
    ds->next();
    if (!ds->eof())
        SelectColumn(GetFirstColIndex());
}

void TCommDBGridHandler::Next(bool resetCol)
{
    DataSet *ds = GetDataSet();
    if (!ds)
        return;
    ds->next();
    if (resetCol)
        SelectColumn(GetFirstColIndex());
}

void TCommDBGridHandler::NextCircular(bool resetCol)
{
    DataSet *ds = GetDataSet();
    if (!ds)
        return;
    ds->next();
    // Running past the last row wraps to the first row.
    if (ds->eof())
        ds->first();
    if (resetCol)
        SelectColumn(GetFirstColIndex());
}

void TCommDBGridHandler::First(bool resetCol)
{
    DataSet *ds = GetDataSet();
    if (!ds)
        return;
    ds->first();
    if (resetCol)
        SelectColumn(GetFirstColIndex());
}

void TCommDBGridHandler::Last()
{
    if (DataSet *ds = GetDataSet())
        ds->last();
}

bool TCommDBGridHandler::Eof() const
{
    const DataSet *ds = GetDataSet();
    return ds && ds->eof();
}

void TCommDBGridHandler::MoveUp(const QString &sSeqNoFieldName)
{
    moveRow(true, sSeqNoFieldName);
}

void TCommDBGridHandler::MoveDown(const QString &sSeqNoFieldName)
{
    moveRow(false, sSeqNoFieldName);
}

void TCommDBGridHandler::moveRow(bool up, const QString &sSeqNoFieldName)
{
    DataSet *ds = GetDataSet();
    if (!ds)
        return;
    const DisabledControls disabled(*ds);
    const int r = ds->recNo();
    // Moving up needs a row above (recNo above 1), and moving down needs a row below (recNo below
    // the count). Example: with 3 rows at recNo 3, up swaps with row 2 and down does nothing.
    const bool swap = up ? r > 1 : r >= 1 && ds->recordCount() > r;
    if (swap) {
        // Looked up before editing, so a wrong name leaves no row in edit state.
        Field *seq = ds->fieldByName(sSeqNoFieldName);
        // The current row takes its neighbour's number, then the cursor moves to the neighbour,
        // which takes r. The sequence field is written with record numbers, so it must already run
        // 1 to n in row order. Example: moving up from r = 3 gives the current row 2 and row 2 the
        // value 3.
        ds->edit();
        seq->setAsInteger(up ? r - 1 : r + 1);
        ds->post();
        if (up)
            ds->prior();
        else
            ds->next();
        ds->edit();
        seq->setAsInteger(r);
        ds->post();
    }
    if (!memTable())
        throw Exception(QStringLiteral("TCommDBGridHandler.%1: Use TRxMemoryData/TJvMemoryData/TClientDataSet.")
                            .arg(up ? QLatin1String("MoveUp") : QLatin1String("MoveDown")));
    if (swap)
        reorderBySequence(sSeqNoFieldName);
    // After reordering, the moved row sits at r - 1 or r + 1, so the cursor is set there, capped
    // at the count.
    ds->setRecNo(std::min(ds->recordCount(), up ? r - 1 : r + 1));
}

void TCommDBGridHandler::reorderBySequence(const QString &sSeqNoFieldName)
{
    // The renumbered rows must show in sequence order at once, or the record number set next
    // selects the other row of the pair.
    MemTable *mt = memTable();
    // i is -1 when no index is active or when the active name has no definition.
    const int i = mt->indexName().isEmpty() ? -1 : mt->findIndexDef(mt->indexName());
    if (i >= 0) {
        const MemTableIndexDef &def = mt->indexDef(i);
        if (!def.descending && sameTextAZ(trimText(def.fields), sSeqNoFieldName)) {
            // The index already orders by the sequence, but posts made with controls off wait
            // for the outermost enableControls; order them now.
            mt->setIndexName(mt->indexName());
            return;
        }
        // Any other active index is dropped, so the ascending sort on the sequence field is what
        // shows.
        mt->setIndexName(QString());
    }
    mt->sortOn(sSeqNoFieldName, true);
    showSortIndicator();
}

// ---- sorting -----------------------------------------------------------------------------

void TCommDBGridHandler::AddIndexField(const QString &sFieldName)
{
    // The grid's titles are always clickable; only the index pair is left to make.
    if (MemTable *mt = memTable()) {
        // A dataset that is not a MemTable gets no definitions.
        mt->addIndexDef(sFieldName + kAscSuffix, sFieldName, false);
        mt->addIndexDef(sFieldName + kDescSuffix, sFieldName, true);
    }
}

bool TCommDBGridHandler::ExistIndexField(const QString &sFieldName) const
{
    const MemTable *mt = memTable();
    return mt && mt->findIndexDef(sFieldName + kAscSuffix) >= 0;
}

void TCommDBGridHandler::SetIndexField(const QString &sFieldName, bool isDesc)
{
    MemTable *mt = memTable();
    if (!mt)
        return;
    const QString name = sFieldName + (isDesc ? kDescSuffix : kAscSuffix);
    if (mt->findIndexDef(name) < 0)
        return;
    mt->setIndexName(name);
    showSortIndicator();
}

void TCommDBGridHandler::SetOrToggleIndexField(const QString &sFieldName, bool isDesc)
{
    MemTable *mt = memTable();
    if (!mt)
        return;
    const QString current = mt->indexName();
    // Clicking the active field flips its direction. Any other field starts in the isDesc
    // direction through SetIndexField, which does nothing when that field has no pair.
    if (current == sFieldName + kDescSuffix)
        mt->setIndexName(sFieldName + kAscSuffix);
    else if (current == sFieldName + kAscSuffix)
        mt->setIndexName(sFieldName + kDescSuffix);
    else
        SetIndexField(sFieldName, isDesc);
    showSortIndicator();
}

int TCommDBGridHandler::GetIndexFieldCount() const
{
    const MemTable *mt = memTable();
    // Counts pairs on the basis that definitions come two per field from AddIndexField: 4
    // definitions read as 2 sortable fields.
    return mt ? mt->indexDefCount() / 2 : 0;
}

void TCommDBGridHandler::showSortIndicator()
{
    if (!aGrid_)
        return;
    const MemTable *mt = memTable();
    // The indicator follows the active definition's fields, so it also shows for an index made
    // elsewhere; no active index clears it.
    const int i = mt && !mt->indexName().isEmpty() ? mt->findIndexDef(mt->indexName()) : -1;
    if (i < 0) {
        aGrid_->clearSortIndicator();
        return;
    }
    const MemTableIndexDef &def = mt->indexDef(i);
    aGrid_->setSortIndicator(trimText(def.fields), def.descending);
}

// ---- columns -----------------------------------------------------------------------------

const GridColumn *TCommDBGridHandler::GetColumn(int nFieldIdx) const
{
    // Null for an index outside 0 to columnCount - 1; the name overloads pass an unknown field on
    // as -1 and so get null.
    return IsValidColIndex(nFieldIdx) ? &aGrid_->column(nFieldIdx) : nullptr;
}

const GridColumn *TCommDBGridHandler::GetColumn(const QString &sFieldName) const
{
    return GetColumn(GetColumnIndex(sFieldName, -1));
}

const GridColumn *TCommDBGridHandler::GetSelectedColumn() const
{
    return GetColumn(GetColIndex());
}

void TCommDBGridHandler::SelectColumn(int nFieldIdx)
{
    if (IsValidColIndex(nFieldIdx))
        aGrid_->setSelectedIndex(nFieldIdx);
}

void TCommDBGridHandler::SelectColumn(const QString &sFieldName)
{
    SelectColumn(GetColumnIndex(sFieldName, -1));
}

int TCommDBGridHandler::GetColumnIndex(const QString &sFieldName, int nDefIndex) const
{
    const int i = aGrid_ ? aGrid_->columnIndexOf(sFieldName) : -1;
    return i >= 0 ? i : nDefIndex;
}

QString TCommDBGridHandler::GetColumnFieldname(int nFieldIdx, const QString &nDefName) const
{
    const GridColumn *c = GetColumn(nFieldIdx);
    return c ? c->fieldName : nDefName;
}

QString TCommDBGridHandler::GetColumnTitle(int nFieldIdx, const QString &nDefTitle) const
{
    const GridColumn *c = GetColumn(nFieldIdx);
    return c ? c->title : nDefTitle;
}

QString TCommDBGridHandler::GetColumnTitle(const QString &sFieldName, const QString &nDefTitle) const
{
    return GetColumnTitle(GetColumnIndex(sFieldName, -1), nDefTitle);
}

void TCommDBGridHandler::SetColumnTitle(int nFieldIdx, const QString &sTitle)
{
    if (IsValidColIndex(nFieldIdx))
        aGrid_->setColumnTitle(nFieldIdx, sTitle);
}

void TCommDBGridHandler::SetColumnTitle(const QString &sFieldName, const QString &sTitle)
{
    SetColumnTitle(GetColumnIndex(sFieldName, -1), sTitle);
}

bool TCommDBGridHandler::GetColumnVisible(int nFieldIdx) const
{
    const GridColumn *c = GetColumn(nFieldIdx);
    return c && c->visible;
}

bool TCommDBGridHandler::GetColumnVisible(const QString &sFieldName) const
{
    return GetColumnVisible(GetColumnIndex(sFieldName, -1));
}

// Text form field=1 or field=0 per column, joined by ";" in column order, for example
// "ID=1;NAME=0". SetColumnVisible(QString) reads it back.
QString TCommDBGridHandler::GetColumnVisible() const
{
    QStringList items;
    if (aGrid_)
        for (const GridColumn &c : aGrid_->columns())
            items << c.fieldName + QLatin1Char('=') + (c.visible ? QLatin1Char('1') : QLatin1Char('0'));
    return items.join(QLatin1Char(';'));
}

void TCommDBGridHandler::SetColumnVisible(int nFieldIdx, bool visible)
{
    if (IsValidColIndex(nFieldIdx))
        aGrid_->setColumnVisible(nFieldIdx, visible);
}

void TCommDBGridHandler::SetColumnVisible(const QString &sFieldName, bool visible)
{
    SetColumnVisible(GetColumnIndex(sFieldName, -1), visible);
}

void TCommDBGridHandler::SetColumnVisible(const QString &sVisible)
{
    TCommStringPairArray pairs;
    SplitToStringPairs(sVisible, pairs, QStringLiteral(";"), QStringLiteral("="), true, true);
    SetColumnVisible(pairs);
}

void TCommDBGridHandler::SetColumnVisible(const TCommStringPairArray &aFieldVisibleArray)
{
    // Any value other than "0" shows the column, so an empty value counts as visible. Unknown
    // field names become index -1 and are skipped.
    for (const RCommStringPair &p : aFieldVisibleArray)
        SetColumnVisible(p.Key, p.Value != QLatin1String("0"));
}

void TCommDBGridHandler::SetColumnVisible(const TCommStringIntegerArray &aFieldVisibleArray)
{
    for (const RCommStringInteger &p : aFieldVisibleArray)
        SetColumnVisible(p.Key, p.Value != 0);
}

bool TCommDBGridHandler::MoveColumn(int nFromFieldIdx, int nToFieldIdx)
{
    // An invalid source index quietly returns false, while an invalid target index raises an
    // exception of class EListError naming the index.
    if (!IsValidColIndex(nFromFieldIdx))
        return false;
    if (!IsValidColIndex(nToFieldIdx))
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(nToFieldIdx), QStringLiteral("EListError"));
    return aGrid_->moveColumn(nFromFieldIdx, nToFieldIdx);
}

bool TCommDBGridHandler::MoveColumn(const QString &sFieldName, int nToFieldIdx)
{
    return MoveColumn(GetColumnIndex(sFieldName, -1), nToFieldIdx);
}

// ---- positions ---------------------------------------------------------------------------

int TCommDBGridHandler::GetRecordCount() const
{
    const DataSet *ds = GetDataSet();
    // -1 tells a missing dataset apart from an empty one, which gives 0.
    return ds ? ds->recordCount() : -1;
}

bool TCommDBGridHandler::IsFirstRow() const
{
    return usable() && GetDataSet()->recNo() == 1;
}

bool TCommDBGridHandler::IsLastRow() const
{
    return usable() && GetDataSet()->recNo() == GetDataSet()->recordCount();
}

bool TCommDBGridHandler::IsValidRowIndex(int ARowIdx) const
{
    return usable() && ARowIdx >= 0 && ARowIdx < GetDataSet()->recordCount();
}

int TCommDBGridHandler::GetRowIndex() const
{
    // The 0-based row index: recNo 1 gives 0, and a closed or empty dataset gives -1.
    return usable() ? std::max(0, GetDataSet()->recNo() - 1) : -1;
}

void TCommDBGridHandler::SetRowIndex(int ANewRow)
{
    // Converts the row to a 1-based record number; saturating keeps INT_MAX from wrapping to a
    // negative number.
    SetRecNo(clampToInt(static_cast<long long>(ANewRow) + 1));
}

int TCommDBGridHandler::GetRecNo() const
{
    return usable() ? std::max(0, GetDataSet()->recNo()) : -1;
}

void TCommDBGridHandler::SetRecNo(int nNewRecNo)
{
    try {
        DataSet *ds = GetDataSet();
        // Numbers below 1 are ignored, and numbers past the end go to the last row: with 10 rows,
        // 15 lands on row 10.
        if (ds && ds->active() && ds->recordCount() >= 1 && nNewRecNo >= 1)
            ds->setRecNo(std::min(ds->recordCount(), nNewRecNo));
    } catch (...) {
        // A position that cannot be taken is simply not taken.
    }
}

bool TCommDBGridHandler::IsValidColIndex(int ANewCol) const
{
    return aGrid_ && ANewCol >= 0 && ANewCol < aGrid_->columnCount();
}

int TCommDBGridHandler::GetColIndex() const
{
    return aGrid_ ? aGrid_->selectedIndex() : -1;
}

void TCommDBGridHandler::SetColIndex(int ANewCol)
{
    SelectColumn(ANewCol);
}

void TCommDBGridHandler::SetFirstColIndex(int ACol)
{
    if (!IsValidColIndex(ACol))
        throw Exception(QStringLiteral("TCommDBGridHandler.SetFirstColIndex> Invalid column index %1").arg(ACol));
    nFirstColIndex_ = ACol;
    syncTabStopLength();
    // Every column up to ACol loses its tab stop and ACol keeps its own, so Enter and
    // GetFirstColIndex never stop to the left of it. Example: ACol 2 gives false, false, true and
    // leaves later entries unchanged.
    const int last = std::min(ACol, static_cast<int>(ColTabStop_.size()) - 1);
    for (int i = 0; i <= last; ++i)
        ColTabStop_[static_cast<size_t>(i)] = false;
    ColTabStop_[static_cast<size_t>(ACol)] = true;
}

int TCommDBGridHandler::GetFirstColIndex() const
{
    const int count = aGrid_ ? aGrid_->columnCount() : 0;
    // The first column at or after nFirstColIndex_ where both switches are on. When there is none,
    // nFirstColIndex_ itself is returned even though it is not a tab stop.
    for (int i = std::max(0, nFirstColIndex_); i < count; ++i)
        if (isTabStop(i))
            return i;
    return nFirstColIndex_;
}

void TCommDBGridHandler::SetColTabStop(int ACol, bool tabStop)
{
    syncTabStopLength();
    if (ACol >= 0 && ACol < static_cast<int>(ColTabStop_.size()))
        ColTabStop_[static_cast<size_t>(ACol)] = tabStop;
    // Title boldness is refreshed only when viewColTabStop_ is set.
    ApplyGridTabStopOptions();
}

bool TCommDBGridHandler::GetColTabStop(int ACol) const
{
    return ACol >= 0 && ACol < static_cast<int>(ColTabStop_.size()) && ColTabStop_[static_cast<size_t>(ACol)];
}

void TCommDBGridHandler::SetUseColTabStop(int ACol, bool tabStop)
{
    syncTabStopLength();
    if (ACol >= 0 && ACol < static_cast<int>(UseColTabStop_.size()))
        UseColTabStop_[static_cast<size_t>(ACol)] = tabStop;
    ApplyGridTabStopOptions();
}

bool TCommDBGridHandler::GetUseColTabStop(int ACol) const
{
    return ACol >= 0 && ACol < static_cast<int>(UseColTabStop_.size()) && UseColTabStop_[static_cast<size_t>(ACol)];
}

void TCommDBGridHandler::ApplyGridTabStopOptions()
{
    if (!viewColTabStop_ || !aGrid_)
        return;
    // Bold titles mark the columns where both switches are on.
    for (int i = 0; i < aGrid_->columnCount(); ++i)
        aGrid_->setColumnTitleBold(i, isTabStop(i));
}

void TCommDBGridHandler::SavePosition(int nDiffRecNo)
{
    try {
        DataSet *ds = GetDataSet();
        if (!ds)
            return;
        if (ds->active()) {
            // The saved number is offset by nDiffRecNo and floored at 1: recNo 5 with -10 saves 1.
            // A closed dataset saves -1, so RestorePosition then moves nothing.
            nSavedRecNo_ = clampToInt(std::max(1LL, static_cast<long long>(ds->recNo()) + nDiffRecNo));
            nSavedSelectedIndex_ = GetColIndex();
        } else {
            nSavedRecNo_ = -1;
            nSavedSelectedIndex_ = -1;
        }
    } catch (...) {
        // Saving a position never fails the caller.
    }
}

void TCommDBGridHandler::RestorePosition()
{
    try {
        DataSet *ds = GetDataSet();
        // If rows were removed since saving, the cursor goes to the last row instead.
        if (ds && ds->active() && ds->recordCount() > 0 && nSavedRecNo_ >= 1)
            ds->setRecNo(std::min(ds->recordCount(), nSavedRecNo_));
        if (nSavedSelectedIndex_ >= 0)
            SelectColumn(nSavedSelectedIndex_);
    } catch (...) {
        // Restoring is best effort: a row that cannot be reached is not reached.
    }
}

bool TCommDBGridHandler::IsSavedPosition(bool andColumn) const
{
    try {
        const DataSet *ds = GetDataSet();
        // recNo is floored at 1 as in SavePosition, so a saved 1 also matches recNo 0.
        if (!ds || !ds->active() || nSavedRecNo_ != std::max(1, ds->recNo()))
            return false;
        return !andColumn || nSavedSelectedIndex_ == GetColIndex();
    } catch (...) {
        return false;
    }
}

// ---- editing and contents ----------------------------------------------------------------

void TCommDBGridHandler::CommitText()
{
    if (!aGrid_)
        return;
    aGrid_->commitEditor();
    // Leaving the cell and coming back closes the editor, as a column change does.
    const int current = aGrid_->selectedIndex();
    // The neighbour is the left column when there is one, else the right one. With a single column
    // no switch happens and only commitEditor runs.
    const int other = current > 0 ? current - 1 : current + 1;
    if (current >= 0 && IsValidColIndex(other)) {
        aGrid_->setSelectedIndex(other);
        aGrid_->setSelectedIndex(current);
    }
}

void TCommDBGridHandler::Post()
{
    try {
        DataSet *ds = GetDataSet();
        // Only a row in edit or insert state is posted, and a failing post is swallowed.
        if (ds && (ds->state() == DataSet::dsEdit || ds->state() == DataSet::dsInsert))
            ds->post();
    } catch (...) {
        // The caller goes on; the row stays as the dataset left it.
    }
}

void TCommDBGridHandler::Delete()
{
    try {
        if (DataSet *ds = GetDataSet())
            ds->remove();
    } catch (...) {
        // Nothing to delete is not an error here.
    }
}

void TCommDBGridHandler::Clear()
{
    DataSet *ds = GetDataSet();
    if (!ds)
        return;
    // Both kinds are emptied and reopened, so the grid shows an open, empty dataset. Any other
    // dataset raises.
    if (auto *mt = qobject_cast<MemTable *>(ds)) {
        mt->emptyDataSet();
        mt->open();
    } else if (auto *query = qobject_cast<SqlQuery *>(ds)) {
        query->emptyDataSet();
        query->open();
    } else {
        throw Exception(QStringLiteral("TCommDBGridHandler.Clear: Use TRxMemoryData/TJvMemoryData/TClientDataSet."));
    }
}

void TCommDBGridHandler::DisableControls()
{
    if (DataSet *ds = GetDataSet())
        ds->disableControls();
    // DisableControls and EnableControls undo each other's steps in mirrored order and are meant
    // to be called in pairs. ControlsDisabled stays true while either the dataset or the grid's
    // scrolling is still off.
    if (aGrid_) {
        aGrid_->beginUpdate();
        aGrid_->disableScroll();
    }
}

void TCommDBGridHandler::EnableControls()
{
    if (aGrid_) {
        aGrid_->enableScroll();
        aGrid_->endUpdate();
    }
    if (DataSet *ds = GetDataSet())
        ds->enableControls();
}

bool TCommDBGridHandler::ControlsDisabled() const
{
    const DataSet *ds = GetDataSet();
    // A missing dataset also reads as disabled.
    return !ds || ds->controlsDisabled() || (aGrid_ && aGrid_->scrollDisabled());
}

// ---- check-box cells ---------------------------------------------------------------------

void TCommDBGridHandler::DrawColumnCellForCheckbox(const DbGridCell &cell)
{
    // A NULL or invalid value draws an unchecked box.
    const bool checked = cell.value.isValid() && !cell.value.isNull() && cell.value.toBool();
    drawCheckBox(cell, checked ? CheckMark::Checked : CheckMark::Unchecked);
}

void TCommDBGridHandler::DrawColumnCellForCheckbox(const DbGridCell &cell, bool isChecked)
{
    drawCheckBox(cell, isChecked ? CheckMark::Checked : CheckMark::Unchecked);
}

void TCommDBGridHandler::DrawColumnCellForCheckboxInactive(const DbGridCell &cell)
{
    drawCheckBox(cell, CheckMark::Inactive);
}

void TCommDBGridHandler::drawCheckBox(const DbGridCell &cell, CheckMark mark)
{
    // Only cells of boolean fields are painted here; any other cell is left untouched.
    if (!cell.painter || !isBooleanField(cell.field))
        return;
    QPainter *p = cell.painter;
    // The background uses the painter's current brush when one is set, and otherwise the cell's
    // background.
    p->fillRect(cell.rect, p->brush().style() != Qt::NoBrush ? p->brush() : cell.background);
    QStyleOptionButton option;
    if (aGrid_)
        option.initFrom(aGrid_);
    // The box is inset 2 pixels on each side of the cell.
    option.rect = cell.rect.adjusted(2, 2, -2, -2);
    option.state = mark == CheckMark::Inactive ? QStyle::State_None : QStyle::State_Enabled;
    if (mark == CheckMark::Inactive)
        option.palette.setCurrentColorGroup(QPalette::Disabled); // styles grey out by the palette
    option.state |= mark == CheckMark::Checked ? QStyle::State_On : QStyle::State_Off;
    QStyle *style = aGrid_ ? aGrid_->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, p, aGrid_);
}

Field *TCommDBGridHandler::selectedField() const
{
    return aGrid_ ? aGrid_->dataSetModel()->fieldOf(aGrid_->selectedIndex()) : nullptr;
}

void TCommDBGridHandler::ColEnterForCheckbox()
{
    if (!isBooleanField(selectedField()))
        return;
    // Editing is switched off while a boolean column is selected, and the prior options are kept
    // for ColExitForCheckbox.
    FOriginalOptions_ = aGrid_->options();
    aGrid_->setOptions(FOriginalOptions_ & ~DbGrid::Options(DbGrid::Editing));
}

void TCommDBGridHandler::ColExitForCheckbox()
{
    // An empty saved set counts as nothing saved, so options are only restored after
    // ColEnterForCheckbox has stored a non-empty set.
    if (!isBooleanField(selectedField()) || FOriginalOptions_ == DbGrid::Options())
        return;
    aGrid_->setOptions(FOriginalOptions_);
}
