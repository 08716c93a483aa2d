#pragma once

#include "common/uCommDefines.h"
#include "platform/ui/DbGrid.h"

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <vector>

class DataSet;
class MemTable;
struct GridColumn;

// What every data grid of the system gets on top of the grid itself: Enter commits the cell
// and moves to the next tab-stop cell, a per-column tab-stop model, title-click sorting by
// index pairs ("<field>_asc", "<field>_desc") on a memory table, column lookup by field name,
// positions that never fail, a saved position, nested switching off of screen updates,
// emptying, renumbering moves and check-box cells.
//
// The helper chains itself onto the grid's hooks (enter, key down, key press, mouse move; the
// cell-drawing hook is saved too) and gives the grid the saved hooks back when it goes, so a
// grid that outlives its helper never calls into a freed one. A grid destroyed first is
// noticed and left alone.
//
// Datasets: a MemTable is the in-memory table (the kind Create re-creates empty, the kind that
// sorts and renumbers); a SqlQuery is a query library's dataset (Clear empties it, MoveUp and
// MoveDown refuse it); any other kind is refused by Clear as well.
class TCommDBGridHandler
{
public:
    // Raises "TCommDBGridHandler.Create: Grid has no data source." when the grid has no
    // dataset. With `activate` the dataset is opened, and an in-memory table is re-created
    // empty first. The grid's options stay as they are.
    TCommDBGridHandler(DbGrid *aGrid, bool activate, bool isMemoryDataset);
    ~TCommDBGridHandler();
    TCommDBGridHandler(const TCommDBGridHandler &) = delete;
    TCommDBGridHandler &operator=(const TCommDBGridHandler &) = delete;

    // The grid (nullptr once it was destroyed) and its dataset (nullptr for none).
    DbGrid *Grid() const { return aGrid_.data(); }
    DataSet *GetDataSet() const;

    // ---- navigation (each acts only when the grid has a dataset) ----
    // Enter from the cell (ACurrCol, record number ACurrRow): the next visible tab-stop column
    // of the row, else the first tab-stop column of the next row; the last row stays put.
    void Next(int ACurrCol, int ACurrRow);
    void Next(bool resetCol);
    void NextCircular(bool resetCol);
    void First(bool resetCol);
    void Last();
    bool Eof() const;
    // Swap the current row with the one above (below) by renumbering the integer sequence
    // field; the moved row stays current and the table shows the new order.
    void MoveUp(const QString &sSeqNoFieldName);
    void MoveDown(const QString &sSeqNoFieldName);

    // ---- sorting (index pairs exist on a memory table only) ----
    void AddIndexField(const QString &sFieldName);
    bool ExistIndexField(const QString &sFieldName) const;
    void SetIndexField(const QString &sFieldName, bool isDesc);
    // The second call for the same field reverses the order; isDesc picks the first direction.
    void SetOrToggleIndexField(const QString &sFieldName, bool isDesc);
    int GetIndexFieldCount() const;

    // ---- columns (indexes are positions in the grid's list; names fold A-Z) ----
    const GridColumn *GetColumn(int nFieldIdx) const;
    const GridColumn *GetColumn(const QString &sFieldName) const;
    const GridColumn *GetSelectedColumn() const;
    void SelectColumn(int nFieldIdx);
    void SelectColumn(const QString &sFieldName);
    int GetColumnIndex(const QString &sFieldName, int nDefIndex) const;
    QString GetColumnFieldname(int nFieldIdx, const QString &nDefName) const;
    QString GetColumnTitle(int nFieldIdx, const QString &nDefTitle) const;
    QString GetColumnTitle(const QString &sFieldName, const QString &nDefTitle) const;
    void SetColumnTitle(int nFieldIdx, const QString &sTitle);
    void SetColumnTitle(const QString &sFieldName, const QString &sTitle);
    bool GetColumnVisible(int nFieldIdx) const;
    bool GetColumnVisible(const QString &sFieldName) const;
    // "CODE=1;NAME=0": every column in order, 1 visible, 0 hidden.
    QString GetColumnVisible() const;
    void SetColumnVisible(int nFieldIdx, bool visible);
    void SetColumnVisible(const QString &sFieldName, bool visible);
    // Applies a text as GetColumnVisible makes it; only "0" hides, and an item without "="
    // shows its column and ends the text.
    void SetColumnVisible(const QString &sVisible);
    void SetColumnVisible(const TCommStringPairArray &aFieldVisibleArray);
    void SetColumnVisible(const TCommStringIntegerArray &aFieldVisibleArray);
    // True when the column was moved (it exists and now stands at the target). A target outside
    // the list raises EListError "List index out of bounds (<n>)".
    bool MoveColumn(int nFromFieldIdx, int nToFieldIdx);
    bool MoveColumn(const QString &sFieldName, int nToFieldIdx);

    // ---- positions (rows 0-based, record numbers 1-based; never raise where noted) ----
    int GetRecordCount() const;
    bool IsFirstRow() const;
    bool IsLastRow() const;
    bool IsValidRowIndex(int ARowIdx) const;
    int GetRowIndex() const;
    void SetRowIndex(int ANewRow); // never raises
    int GetRecNo() const;
    void SetRecNo(int nNewRecNo); // never raises
    bool IsValidColIndex(int ANewCol) const;
    int GetColIndex() const;
    void SetColIndex(int ANewCol);
    // Raises "TCommDBGridHandler.SetFirstColIndex> Invalid column index <n>"; columns left of
    // the first column stop being tab stops.
    void SetFirstColIndex(int ACol);
    // The first tab-stop column from the first column on (visibility is not looked at).
    int GetFirstColIndex() const;
    void SetColTabStop(int ACol, bool tabStop);
    bool GetColTabStop(int ACol) const;
    void SetUseColTabStop(int ACol, bool tabStop);
    bool GetUseColTabStop(int ACol) const;
    // With ViewColTabStop, titles of tab-stop columns are bold and the others not.
    void ApplyGridTabStopOptions();
    void SavePosition(int nDiffRecNo);          // never raises
    void RestorePosition();                     // never raises
    bool IsSavedPosition(bool andColumn) const; // False on any error

    bool ViewColTabStop() const { return viewColTabStop_; }
    void SetViewColTabStop(bool value) { viewColTabStop_ = value; }
    int SavedRecNo() const { return nSavedRecNo_; }
    void SetSavedRecNo(int value) { nSavedRecNo_ = value; }
    int SavedSelectedIndex() const { return nSavedSelectedIndex_; }
    void SetSavedSelectedIndex(int value) { nSavedSelectedIndex_ = value; }

    // ---- editing and contents ----
    // Hands the text of the grid's open cell editor to the field.
    void CommitText();
    void Post();   // never raises
    void Delete(); // never raises
    // Empties the dataset and opens it; raises "TCommDBGridHandler.Clear: Use
    // TRxMemoryData/TJvMemoryData/TClientDataSet." for a dataset that cannot be emptied.
    void Clear();
    // Screen updates of the dataset and the grid off and on; calls nest, one on per off.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;

    // ---- check-box cells (each acts only on a column whose field is Boolean) ----
    // For a cell-drawing hook: fill the cell with its background and draw the style's check box
    // in the cell inset by 2 pixels.
    void DrawColumnCellForCheckbox(const DbGridCell &cell);
    void DrawColumnCellForCheckbox(const DbGridCell &cell, bool isChecked);
    void DrawColumnCellForCheckboxInactive(const DbGridCell &cell);
    // On entering a Boolean column the grid stops offering a cell editor; on leaving it the
    // options saved on entering come back.
    void ColEnterForCheckbox();
    void ColExitForCheckbox();

private:
    enum class CheckMark { Unchecked, Checked, Inactive };

    MemTable *memTable() const;
    bool usable() const;
    bool isTabStop(int col) const;
    void moveRow(bool up, const QString &sSeqNoFieldName);
    void reorderBySequence(const QString &sSeqNoFieldName);
    void showSortIndicator();
    void drawCheckBox(const DbGridCell &cell, CheckMark mark);
    Field *selectedField() const;

    // Hooks installed on the grid.
    void gridEnter();
    void gridKeyDown(int &key, Qt::KeyboardModifiers modifiers);
    void gridKeyPress(QChar &ch);
    void gridMouseMove(Qt::KeyboardModifiers modifiers, const QPoint &pos);
    void titleClicked(const QString &fieldName);

    // Keeps the tab-stop arrays in step with the grid's column list.
    void columnsInserted(int first, int last);
    void columnsRemoved(int first, int last);
    void columnsMoved(int start, int end, int destination);
    void syncTabStopLength();

    QPointer<DbGrid> aGrid_;
    bool isMemoryDataset_ = false;
    int nFirstColIndex_ = 0;
    std::vector<bool> ColTabStop_;
    std::vector<bool> UseColTabStop_;
    bool viewColTabStop_ = false;
    int nSavedRecNo_ = -1;
    int nSavedSelectedIndex_ = -1;
    DbGrid::EnterHook FOnEnterOrg_;
    DbGrid::KeyDownHook FOnKeyDownOrg_;
    DbGrid::KeyPressHook FOnKeyPressOrg_;
    DbGrid::MouseMoveHook FOnMouseMoveOrg_;
    DbGrid::DrawColumnCellHook FOnDrawColumnCellOrg_;
    DbGrid::Options FOriginalOptions_;
    std::vector<QMetaObject::Connection> connections_;
};
