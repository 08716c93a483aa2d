#pragma once

#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridColumn.h"

#include <QBrush>
#include <QColor>
#include <QFlags>
#include <QFont>
#include <QStyle>
#include <QTableView>
#include <functional>
#include <optional>
#include <vector>

class DataSet;
class Field;
class QPainter;

// What a cell-drawing hook gets: the cell is already drawn the default way; the painter's
// brush is the cell's background.
struct DbGridCell
{
    QPainter *painter = nullptr;
    QRect rect;
    int row = -1;     // 0-based row of the dataset's current order
    int dataCol = -1; // index in the grid's column list
    const GridColumn *column = nullptr;
    Field *field = nullptr; // nullptr when the column names no field
    QVariant value;         // the cell's stored value (null when none)
    QStyle::State state;
    QBrush background;
};

// How a cell-drawing hook wants a cell drawn the default way: an invalid colour and a missing
// font keep the grid's own.
struct DbGridCellLook
{
    QColor background;
    QColor text;
    std::optional<QFont> font;
};

// A grid on a dataset. Its column list is the truth: titles, widths, visibility and
// alignment shown follow it (a user's resize of a column updates it). The view's current row
// and the dataset's record number follow each other. Rows and titles have fixed heights, so a
// reset of 100,000 rows costs no measuring. Each event has one hook, settable at any time: a
// caller keeps the previous one and calls it first to chain. A key a hook consumes (sets to
// 0) is accepted, so a parent dialog never sees it.
class DbGrid : public QTableView
{
    Q_OBJECT
public:
    enum Option {
        Editing = 0x0001,
        Titles = 0x0002,
        Indicator = 0x0004,
        ColumnResize = 0x0008,
        ColLines = 0x0010,
        RowLines = 0x0020,
        Tabs = 0x0040,
        RowSelect = 0x0080,
        AlwaysShowSelection = 0x0100,
        ConfirmDelete = 0x0200,
        CancelOnExit = 0x0400,
    };
    Q_DECLARE_FLAGS(Options, Option)

    using EnterHook = std::function<void()>;
    // key: the Qt key code; set it to 0 to consume the key.
    using KeyDownHook = std::function<void(int &key, Qt::KeyboardModifiers modifiers)>;
    // ch: the typed character (Enter is '\r'); set it to QChar() to consume it.
    using KeyPressHook = std::function<void(QChar &ch)>;
    // pos in the grid's own coordinates (the title row included).
    using MouseMoveHook = std::function<void(Qt::KeyboardModifiers modifiers, const QPoint &pos)>;
    using DrawColumnCellHook = std::function<void(const DbGridCell &cell)>;

    explicit DbGrid(QWidget *parent = nullptr);
    ~DbGrid() override;

    // The data source; nullptr for none.
    DataSet *dataSet() const;
    void setDataSet(DataSet *dataSet);
    DataSetModel *dataSetModel() const { return model_; }

    // Columns. Indexes are positions in the list (hidden columns count).
    int columnCount() const { return static_cast<int>(columns_.size()); }
    const GridColumn &column(int index) const { return columns_[static_cast<size_t>(index)]; }
    const std::vector<GridColumn> &columns() const { return columns_; }
    void setColumns(std::vector<GridColumn> columns);
    int addColumn(const GridColumn &column);
    int addColumn(const QString &fieldName, const QString &title, int width = 64);
    void insertColumn(int index, const GridColumn &column);
    void removeColumn(int index);
    void clearColumns();
    bool moveColumn(int from, int to);
    // One column per field of the dataset: name as title, visible fields only.
    void createDefaultColumns();
    // The first column bound to the field (folding A-Z), or -1.
    int columnIndexOf(const QString &fieldName) const;
    void setColumnField(int index, const QString &fieldName);
    void setColumnTitle(int index, const QString &title);
    void setColumnTitleAlignment(int index, Qt::Alignment alignment);
    void setColumnTitleBold(int index, bool bold);
    void setColumnWidth(int index, int width);
    void setColumnVisible(int index, bool visible);
    void setColumnAlignment(int index, Qt::Alignment alignment);
    void setColumnReadOnly(int index, bool readOnly);

    // The selected column (list index); -1 when there are no columns.
    int selectedIndex() const;
    void setSelectedIndex(int index);

    Options options() const { return options_; }
    void setOptions(Options options);

    // Every data row has this height (the header sections are fixed, never measured).
    int defaultRowHeight() const { return rowHeight_; }
    void setDefaultRowHeight(int height);
    int titleHeight() const { return titleHeight_; }
    void setTitleHeight(int height);

    // Hooks; each may be empty.
    EnterHook onEnter() const { return onEnter_; }
    void setOnEnter(EnterHook hook) { onEnter_ = std::move(hook); }
    KeyDownHook onKeyDown() const { return onKeyDown_; }
    void setOnKeyDown(KeyDownHook hook) { onKeyDown_ = std::move(hook); }
    KeyPressHook onKeyPress() const { return onKeyPress_; }
    void setOnKeyPress(KeyPressHook hook) { onKeyPress_ = std::move(hook); }
    MouseMoveHook onMouseMove() const { return onMouseMove_; }
    void setOnMouseMove(MouseMoveHook hook) { onMouseMove_ = std::move(hook); }
    DrawColumnCellHook onDrawColumnCell() const { return onDrawColumnCell_; }
    void setOnDrawColumnCell(DrawColumnCellHook hook);
    // For a drawing hook: draws the cell again the default way, over what is there, in the
    // given colours and font (selected cells too).
    void drawCellDefault(const DbGridCell &cell, const DbGridCellLook &look) const;

    // True when pos (grid coordinates) lies on the title row.
    bool isTitlePoint(const QPoint &pos) const;

    // Painting off and on; calls nest.
    void beginUpdate();
    void endUpdate();
    bool updating() const { return updateCount_ > 0; }
    // While scrolling is disabled the grid follows the current row without scrolling to it.
    void disableScroll();
    void enableScroll();
    bool scrollDisabled() const { return scrollDisableCount_ > 0; }

    // Hands the text of an open cell editor to the field now.
    void commitEditor();
    // True while a cell editor is open.
    bool editorMode() const { return state() == QAbstractItemView::EditingState; }

    // The sort mark in the title of the column bound to the field; clearSortIndicator hides it.
    void setSortIndicator(const QString &fieldName, bool descending);
    void clearSortIndicator();
    QString sortIndicatorField() const { return sortField_; }
    bool sortIndicatorDescending() const { return sortDescending_; }

signals:
    // A title was clicked; the field name of its column ("" for a column without one).
    void titleClicked(const QString &fieldName);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumn(int index);
    void applyAllColumns();
    void applyOptions();
    void applySortIndicator();
    void followDataSetRow(int row);
    void onFocusChanged(QWidget *old, QWidget *now);
    int firstVisibleColumn() const;

    std::vector<GridColumn> columns_;
    DataSetModel *model_;
    Options options_;
    int rowHeight_;
    int titleHeight_;
    int selectedIndex_ = 0;
    bool syncing_ = false;
    bool applying_ = false;
    int updateCount_ = 0;
    int scrollDisableCount_ = 0;
    QString sortField_;
    bool sortDescending_ = false;

    EnterHook onEnter_;
    KeyDownHook onKeyDown_;
    KeyPressHook onKeyPress_;
    MouseMoveHook onMouseMove_;
    DrawColumnCellHook onDrawColumnCell_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DbGrid::Options)
