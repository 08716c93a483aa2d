/*
 * Builds a table view over a DataSetModel that reads the grid's own columns_ list. Each column
 * edit goes through the model's begin/end announcements and then applyColumn, which writes width
 * and hidden state into the header. The current cell and the dataset's record follow each other:
 * currentChanged moves the dataset after a user move, and followDataSetRow moves the cell when the
 * model reports the dataset's row. syncing_ and relaying() stop each from echoing the other. Hooks
 * for keys, mouse moves, focus entry and cell drawing are std::function members called from event
 * handlers and the delegate.
 */
#include "platform/ui/DbGrid.h"

#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

namespace {

// Sets one property of the column at `index`; false (nothing set) outside the list.
template <typename T>
bool setColumnProperty(std::vector<GridColumn> &columns, int index, T GridColumn::*property, const T &value)
{
    // Example: with three columns, index 3 or -1 sets nothing, and the caller skips its refresh.
    if (index < 0 || index >= static_cast<int>(columns.size()))
        return false;
    columns[static_cast<size_t>(index)].*property = value;
    return true;
}

// Draws cells the default way, then lets the grid's draw hook paint over them. (Keys an open
// editor ignores, Enter among them, travel on to the grid and so reach its hooks.)
class DbGridDelegate : public QStyledItemDelegate
{
public:
    explicit DbGridDelegate(DbGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The hook paints over the finished default cell, so a hook that draws nothing leaves the
        // standard look.
        QStyledItemDelegate::paint(painter, option, index);
        const auto hook = grid_->onDrawColumnCell();
        // The column check guards the column() and fieldOf lookups against a cell the list no
        // longer has.
        if (!hook || index.column() >= grid_->columnCount())
            return;
        DbGridCell cell;
        cell.painter = painter;
        cell.rect = option.rect;
        cell.row = index.row();
        cell.dataCol = index.column();
        cell.column = &grid_->column(index.column());
        cell.field = grid_->dataSetModel()->fieldOf(index.column());
        if (cell.field && grid_->dataSet())
            cell.value = grid_->dataSet()->valueAt(index.row(), cell.field->index());
        cell.state = option.state;
        const bool selected = option.state & QStyle::State_Selected;
        // background repeats the brush the default drawing used, so a hook can repaint with the
        // same colour.
        cell.background = selected ? option.palette.highlight() : option.palette.base();
        // save/restore keeps the brush set here, and anything the hook changes, from reaching the
        // next cell.
        painter->save();
        painter->setBrush(cell.background);
        hook(cell);
        painter->restore();
    }

    // The default drawing alone, without the hook.
    void paintDefault(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        // Lets drawCellDefault paint with an altered option without running the hook again, which
        // would recurse.
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    DbGrid *grid_;
};

} // namespace

DbGrid::DbGrid(QWidget *parent)
    : QTableView(parent), model_(new DataSetModel(&columns_, this)),
      options_(Editing | Titles | Indicator | ColumnResize | ColLines | RowLines | Tabs | ConfirmDelete | CancelOnExit)
{
    // Six pixels over the font height; titles start at the same height.
    rowHeight_ = fontMetrics().height() + 6;
    titleHeight_ = rowHeight_;
    setModel(model_);
    setItemDelegate(new DbGridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setSortingEnabled(false);

    QHeaderView *h = horizontalHeader();
    h->setSectionsClickable(true);
    h->setSectionsMovable(false);
    h->setStretchLastSection(false);
    h->setHighlightSections(false);
    // Widths are the column list's, small ones included (the style's minimum would widen them).
    h->setMinimumSectionSize(0);
    h->setMouseTracking(true);
    h->installEventFilter(this);
    // Mouse moves over a header arrive at its viewport, not at the header itself.
    h->viewport()->setMouseTracking(true);
    h->viewport()->installEventFilter(this);
    model_->setHeaderFont(h->font());

    QHeaderView *v = verticalHeader();
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setMouseTracking(true);
    v->installEventFilter(this);
    v->viewport()->setMouseTracking(true);
    v->viewport()->installEventFilter(this);
    viewport()->setMouseTracking(true);
    viewport()->installEventFilter(this);

    connect(h, &QHeaderView::sectionClicked, this, [this](int logical) {
        const QString name =
            logical >= 0 && logical < columnCount() ? columns_[static_cast<size_t>(logical)].fieldName : QString();
        emit titleClicked(name);
        // The header flips its own mark on a click; the mark is ours to set.
        applySortIndicator();
    });
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        // applying_ marks widths the grid sets itself, so only user resizes are written back.
        // Hidden columns and zero sizes are skipped, so a column shown again gets its last width.
        if (applying_ || newSize <= 0 || logical < 0 || logical >= columnCount())
            return;
        GridColumn &c = columns_[static_cast<size_t>(logical)];
        if (c.visible)
            c.width = newSize;
    });
    // After a reset the header no longer holds the list's widths and hidden states, so all columns
    // and the sort mark are applied again.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { applyAllColumns(); });
    connect(model_, &DataSetModel::currentRowChanged, this, [this](int row) { followDataSetRow(row); });
    // Focus changes across the whole application are watched, so onEnter can fire when focus
    // arrives from outside the grid.
    connect(qApp, &QApplication::focusChanged, this, &DbGrid::onFocusChanged);

    // These setters also size the headers; calling them with the values already stored gives the
    // headers their first sizes.
    setDefaultRowHeight(rowHeight_);
    setTitleHeight(titleHeight_);
    applyOptions();
}

DbGrid::~DbGrid()
{
    // The model goes with us; it must not hear the dataset while half destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, &DbGrid::onFocusChanged);
    // The reset emits currentRowChanged(-1), which still reaches followDataSetRow while the grid
    // is whole.
    model_->setDataSet(nullptr);
}

DataSet *DbGrid::dataSet() const
{
    return model_->dataSet();
}

void DbGrid::setDataSet(DataSet *dataSet)
{
    model_->setDataSet(dataSet);
}

// ---- columns -----------------------------------------------------------------------------

void DbGrid::setColumns(std::vector<GridColumn> columns)
{
    // The whole list changes inside one model reset; the modelReset connection then reapplies
    // widths and visibility.
    model_->beginResetGridColumns();
    columns_ = std::move(columns);
    model_->endResetGridColumns();
    // The reset cleared the current cell; it goes back onto the dataset's record, with recNo 1 as
    // row 0.
    if (DataSet *ds = dataSet())
        followDataSetRow(ds->recNo() - 1);
}

int DbGrid::addColumn(const GridColumn &column)
{
    insertColumn(columnCount(), column);
    // insertColumn puts the column at the end, so its index is the last one.
    return columnCount() - 1;
}

int DbGrid::addColumn(const QString &fieldName, const QString &title, int width)
{
    GridColumn c;
    c.fieldName = fieldName;
    c.title = title;
    c.width = width;
    return addColumn(c);
}

void DbGrid::insertColumn(int index, const GridColumn &column)
{
    // Out-of-range positions clamp: -5 inserts at 0, and 99 with 4 columns inserts at 4.
    index = std::clamp(index, 0, columnCount());
    model_->beginInsertGridColumns(index, index);
    columns_.insert(columns_.begin() + index, column);
    model_->endInsertGridColumns();
    // Every column is applied again because the columns after the new one shifted index.
    applyAllColumns();
}

void DbGrid::removeColumn(int index)
{
    if (index < 0 || index >= columnCount())
        return;
    model_->beginRemoveGridColumns(index, index);
    columns_.erase(columns_.begin() + index);
    model_->endRemoveGridColumns();
    applyAllColumns();
}

void DbGrid::clearColumns()
{
    setColumns({});
}

bool DbGrid::moveColumn(int from, int to)
{
    if (from < 0 || from >= columnCount() || to < 0 || to >= columnCount())
        return false;
    if (from == to)
        return true;
    // When the move is not announced, the list is still reordered and endMoveGridColumn is
    // skipped, as an end needs a matching begin.
    const bool announced = model_->beginMoveGridColumn(from, to);
    GridColumn c = columns_[static_cast<size_t>(from)];
    columns_.erase(columns_.begin() + from);
    // Erasing and then inserting at `to` puts the column at final index `to`: moving 0 to 2 in
    // A,B,C,D gives B,C,A,D.
    columns_.insert(columns_.begin() + to, c);
    if (announced)
        model_->endMoveGridColumn();
    applyAllColumns();
    return true;
}

void DbGrid::createDefaultColumns()
{
    std::vector<GridColumn> list;
    if (DataSet *ds = dataSet()) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const Field *f = ds->field(i);
            // Fields marked invisible get no column; titles come from the field's display label.
            if (!f->visible())
                continue;
            GridColumn c;
            c.fieldName = f->fieldName();
            c.title = f->displayLabel();
            list.push_back(c);
        }
    }
    setColumns(std::move(list));
}

int DbGrid::columnIndexOf(const QString &fieldName) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (sameTextAZ(columns_[i].fieldName, fieldName))
            return static_cast<int>(i);
    return -1;
}

void DbGrid::setColumnField(int index, const QString &fieldName)
{
    if (setColumnProperty(columns_, index, &GridColumn::fieldName, fieldName))
        model_->gridColumnChanged(index);
}

void DbGrid::setColumnTitle(int index, const QString &title)
{
    if (setColumnProperty(columns_, index, &GridColumn::title, title))
        model_->gridColumnChanged(index);
}

void DbGrid::setColumnTitleAlignment(int index, Qt::Alignment alignment)
{
    if (setColumnProperty(columns_, index, &GridColumn::titleAlignment, alignment))
        model_->gridColumnChanged(index);
}

void DbGrid::setColumnTitleBold(int index, bool bold)
{
    if (setColumnProperty(columns_, index, &GridColumn::titleBold, bold))
        model_->gridColumnChanged(index);
}

void DbGrid::setColumnWidth(int index, int width)
{
    // Width and visibility are view settings only, so they go straight to the header instead of
    // through the model.
    if (setColumnProperty(columns_, index, &GridColumn::width, width))
        applyColumn(index);
}

void DbGrid::setColumnVisible(int index, bool visible)
{
    if (setColumnProperty(columns_, index, &GridColumn::visible, visible))
        applyColumn(index);
}

void DbGrid::setColumnAlignment(int index, Qt::Alignment alignment)
{
    if (setColumnProperty(columns_, index, &GridColumn::alignment, alignment))
        model_->gridColumnChanged(index);
}

void DbGrid::setColumnReadOnly(int index, bool readOnly)
{
    // flags() reads read-only on every query, so nothing needs refreshing.
    setColumnProperty(columns_, index, &GridColumn::readOnly, readOnly);
}

void DbGrid::applyColumn(int index)
{
    const GridColumn &c = columns_[static_cast<size_t>(index)];
    // applying_ makes the sectionResized handler ignore the width changes made here.
    const QScopedValueRollback applying(applying_, true);
    if (c.visible) {
        // A visible column is unhidden before its width is set, and a hidden one gets its width
        // before it is hidden, so the width is always written while the section is shown.
        setColumnHidden(index, false);
        QTableView::setColumnWidth(index, c.width);
    } else {
        QTableView::setColumnWidth(index, c.width);
        setColumnHidden(index, true);
    }
}

void DbGrid::applyAllColumns()
{
    for (int i = 0; i < columnCount(); ++i)
        applyColumn(i);
    applySortIndicator();
}

int DbGrid::firstVisibleColumn() const
{
    for (int i = 0; i < columnCount(); ++i)
        if (columns_[static_cast<size_t>(i)].visible)
            return i;
    // With no visible column the first column is used; -1 only for an empty list.
    return columnCount() > 0 ? 0 : -1;
}

// ---- current row and column --------------------------------------------------------------

int DbGrid::selectedIndex() const
{
    if (columnCount() == 0)
        return -1;
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return current.column();
    // Without a current cell the remembered column is returned, clamped to the list: a stored 5
    // with 3 columns reads as 2.
    return std::clamp(selectedIndex_, 0, columnCount() - 1);
}

void DbGrid::setSelectedIndex(int index)
{
    if (index < 0 || index >= columnCount())
        return;
    selectedIndex_ = index;
    const QModelIndex current = currentIndex();
    // Without a current cell the choice is only remembered; followDataSetRow uses it when it next
    // places the cell.
    if (current.isValid() && current.column() != index) {
        const auto flags = options_.testFlag(RowSelect)
            ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
            : QItemSelectionModel::ClearAndSelect;
        selectionModel()->setCurrentIndex(model_->index(current.row(), index), flags);
    }
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Moves made by followDataSetRow (syncing_), or made by views while the model relays a dataset
    // change, are not user moves and must not move the dataset back.
    if (syncing_ || model_->relaying() || !current.isValid())
        return;
    selectedIndex_ = current.column();
    DataSet *ds = dataSet();
    // Row 0 is record 1; nothing moves when the dataset is already there.
    if (!ds || !ds->active() || current.row() == ds->recNo() - 1)
        return;
    try {
        ds->setRecNo(current.row() + 1);
    } catch (...) {
        // A failed move is reported here instead of being thrown through Qt's event handling.
        Application::handleCurrentException();
    }
}

void DbGrid::followDataSetRow(int row)
{
    // For a row outside the model, the current cell is cleared only when the model has no rows;
    // otherwise it stays where it is.
    if (row < 0 || row >= model_->rowCount()) {
        if (currentIndex().isValid() && model_->rowCount() == 0) {
            const QScopedValueRollback syncing(syncing_, true);
            selectionModel()->clearCurrentIndex();
        }
        return;
    }
    const QModelIndex current = currentIndex();
    int col = current.isValid() ? current.column() : selectedIndex_;
    // A current column that is hidden or gone falls back to the first visible one.
    if (col < 0 || col >= columnCount() || !columns_[static_cast<size_t>(col)].visible)
        col = firstVisibleColumn();
    if (col < 0)
        return;
    if (current.isValid() && current.row() == row && current.column() == col)
        return;
    const QScopedValueRollback syncing(syncing_, true);
    const bool autoScroll = hasAutoScroll();
    // While scrolling is disabled, turning autoScroll off lets the cell move without the view
    // scrolling to it; the old setting is restored after.
    if (scrollDisabled())
        setAutoScroll(false);
    const auto flags = options_.testFlag(RowSelect) ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                    : QItemSelectionModel::ClearAndSelect;
    selectionModel()->setCurrentIndex(model_->index(row, col), flags);
    setAutoScroll(autoScroll);
}

// ---- options and look --------------------------------------------------------------------

void DbGrid::setOptions(Options options)
{
    options_ = options;
    applyOptions();
}

void DbGrid::applyOptions()
{
    const bool rowSelect = options_.testFlag(RowSelect);
    // Row selection turns editing off even when Editing is set.
    const bool editing = options_.testFlag(Editing) && !rowSelect;
    model_->setEditable(editing);
    setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed
                            : QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    horizontalHeader()->setVisible(options_.testFlag(Titles));
    verticalHeader()->setVisible(options_.testFlag(Indicator));
    if (options_.testFlag(Indicator))
        verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionResizeMode(options_.testFlag(ColumnResize) ? QHeaderView::Interactive
                                                                             : QHeaderView::Fixed);
    // Qt draws both kinds of line together, so either option shows the grid.
    setShowGrid(options_.testFlag(ColLines) || options_.testFlag(RowLines));
    setTabKeyNavigation(options_.testFlag(Tabs));
    applyAllColumns();
}

void DbGrid::setDefaultRowHeight(int height)
{
    if (height <= 0)
        return;
    rowHeight_ = height;
    QHeaderView *v = verticalHeader();
    // Lowers the minimum when needed so small heights hold: height 10 with a minimum of 20 sets
    // the minimum to 10.
    v->setMinimumSectionSize(std::min(height, v->minimumSectionSize()));
    v->setDefaultSectionSize(height);
}

void DbGrid::setTitleHeight(int height)
{
    if (height <= 0)
        return;
    titleHeight_ = height;
    horizontalHeader()->setFixedHeight(height);
}

void DbGrid::setOnDrawColumnCell(DrawColumnCellHook hook)
{
    onDrawColumnCell_ = std::move(hook);
    // Repaints so cells already on screen use the new hook.
    viewport()->update();
}

void DbGrid::drawCellDefault(const DbGridCell &cell, const DbGridCellLook &look) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell.rect;
    option.state = cell.state;
    // An invalid colour leaves the palette's own; a valid one covers every background role, the
    // selected one included.
    if (look.background.isValid()) {
        for (const auto role : {QPalette::Base, QPalette::AlternateBase, QPalette::Window, QPalette::Highlight})
            option.palette.setColor(role, look.background);
    }
    if (look.text.isValid()) {
        for (const auto role : {QPalette::Text, QPalette::HighlightedText, QPalette::WindowText})
            option.palette.setColor(role, look.text);
    }
    if (look.font)
        option.font = *look.font;
    // Without the grid's delegate there is no hook-free painter, so nothing is drawn.
    const auto *delegate = dynamic_cast<const DbGridDelegate *>(itemDelegate());
    if (!delegate)
        return;
    const bool selected = cell.state & QStyle::State_Selected;
    cell.painter->save();
    // The rect is first filled with the look's background, or its highlight for a selected cell.
    cell.painter->fillRect(cell.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    delegate->paintDefault(cell.painter, option, model_->index(cell.row, cell.dataCol));
    cell.painter->restore();
}

bool DbGrid::isTitlePoint(const QPoint &pos) const
{
    const QHeaderView *h = horizontalHeader();
    if (!h->isVisible())
        return false;
    const QRect r = h->geometry();
    // pos is in grid coordinates, as the positions given to onMouseMove are; the header's geometry
    // is in the same coordinates because the view is its parent.
    return pos.y() >= r.top() && pos.y() <= r.bottom() && pos.x() >= 0 && pos.x() < width();
}

// ---- updates -----------------------------------------------------------------------------

void DbGrid::beginUpdate()
{
    // Nested calls count; only the first turns painting off, and only the matching last endUpdate
    // turns it on and repaints.
    if (updateCount_++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void DbGrid::endUpdate()
{
    // An unmatched endUpdate is ignored, so the count cannot go negative.
    if (updateCount_ == 0)
        return;
    if (--updateCount_ == 0) {
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }
}

void DbGrid::disableScroll()
{
    ++scrollDisableCount_;
}

void DbGrid::enableScroll()
{
    if (scrollDisableCount_ > 0)
        --scrollDisableCount_;
}

void DbGrid::commitEditor()
{
    // indexWidget also returns an open editor; commitData pushes its current text to the model
    // through setData.
    if (QWidget *editor = indexWidget(currentIndex()))
        commitData(editor);
}

// ---- sort mark ---------------------------------------------------------------------------

void DbGrid::setSortIndicator(const QString &fieldName, bool descending)
{
    sortField_ = fieldName;
    sortDescending_ = descending;
    applySortIndicator();
}

void DbGrid::clearSortIndicator()
{
    sortField_.clear();
    sortDescending_ = false;
    applySortIndicator();
}

void DbGrid::applySortIndicator()
{
    QHeaderView *h = horizontalHeader();
    // The mark follows a field name, not a column index, so it moves with the column and goes away
    // when no column shows the field.
    const int col = sortField_.isEmpty() ? -1 : columnIndexOf(sortField_);
    if (col < 0) {
        h->setSortIndicatorShown(false);
        h->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    h->setSortIndicatorShown(true);
    h->setSortIndicator(col, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---- events ------------------------------------------------------------------------------

void DbGrid::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    if (onKeyDown_) {
        // The hook may change the key, or set it to 0 to swallow it.
        onKeyDown_(key, event->modifiers());
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QString text = event->text();
    if (onKeyPress_ && !text.isEmpty()) {
        QChar ch = text.at(0);
        // onKeyPress sees the first character; a null character swallows the key, and any other
        // replaces it.
        onKeyPress_(ch);
        if (ch.isNull()) {
            event->accept();
            return;
        }
        text[0] = ch;
    }
    if (key != event->key() || text != event->text()) {
        // A hook changed the key: the grid acts on the changed one.
        QKeyEvent changed(event->type(), key, event->modifiers(), text, event->isAutoRepeat(),
                          static_cast<ushort>(event->count()));
        QTableView::keyPressEvent(&changed);
        // The original event is left unchanged; only its accepted state is copied from the rebuilt
        // one.
        event->setAccepted(changed.isAccepted());
        return;
    }
    QTableView::keyPressEvent(event);
}

bool DbGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove && onMouseMove_
        && (watched == viewport() || watched == horizontalHeader() || watched == verticalHeader()
            || watched == horizontalHeader()->viewport() || watched == verticalHeader()->viewport())) {
        auto *me = static_cast<QMouseEvent *>(event);
        // Positions from the headers and the viewports are mapped into grid coordinates, so a hook
        // gets one coordinate system.
        const QPoint pos = static_cast<QWidget *>(watched)->mapTo(this, me->position().toPoint());
        onMouseMove_(me->modifiers(), pos);
    }
    // The event always goes on; the hook only watches it.
    return QTableView::eventFilter(watched, event);
}

void DbGrid::onFocusChanged(QWidget *old, QWidget *now)
{
    // Focus moving within the grid or its editors does not count; only focus arriving from outside
    // calls onEnter.
    const bool nowInside = now && (now == this || isAncestorOf(now));
    const bool oldInside = old && (old == this || isAncestorOf(old));
    if (nowInside && !oldInside && onEnter_)
        onEnter_();
}
