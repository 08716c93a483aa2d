/*
 * Shows a dataset as a flat Qt table whose columns are the caller's GridColumn list and whose rows
 * are dataset records. The list's owner announces column edits through the begin/end pairs, and
 * the dataset reports row changes through the observer callbacks. Both paths keep rows_ as the
 * count the views were told and mark the column-to-field cache stale. resolveFields refills that
 * cache on demand, also when the dataset's fieldsGeneration moves on. Relay counts nesting, so
 * relaying() is true while a dataset change is being passed to the views.
 */
#include "platform/ui/DataSetModel.h"

#include "platform/ui/Application.h"

namespace {
// Scope guard: raises the counter on construction and lowers it on destruction, so relaying_
// returns to its old value even if a begin/end call throws.
struct Relay
{
    explicit Relay(int &n) : n_(n) { ++n_; }
    ~Relay() { --n_; }
    int &n_;
};
} // namespace

DataSetModel::DataSetModel(const std::vector<GridColumn> *columns, QObject *parent)
    : QAbstractTableModel(parent), columns_(columns)
{}

DataSetModel::~DataSetModel()
{
    if (dataSet_)
        dataSet_->removeObserver(this);
}

void DataSetModel::setDataSet(DataSet *dataSet)
{
    // Setting the same dataset again does nothing: no reset and no signal.
    if (dataSet_.data() == dataSet)
        return;
    // The observer swap and the new rows_ happen inside the reset bracket, so the views read the
    // new row count only after endResetModel.
    beginResetModel();
    if (dataSet_)
        dataSet_->removeObserver(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->addObserver(this);
    rows_ = dataSet_ ? dataSet_->recordCount() : 0;
    fieldsValid_ = false;
    endResetModel();
    // recNo counts from 1 and the signal from 0, so record 3 becomes row 2.
    emit currentRowChanged(dataSet_ ? dataSet_->recNo() - 1 : -1);
}

void DataSetModel::endInsertGridColumns()
{
    fieldsValid_ = false;
    endInsertColumns();
}

void DataSetModel::endRemoveGridColumns()
{
    fieldsValid_ = false;
    endRemoveColumns();
}

bool DataSetModel::beginMoveGridColumn(int from, int to)
{
    // Qt's destination is the position before which the column lands in the old order, so a
    // forward move adds one: moving 1 to 3 passes 4, moving 3 to 1 passes 1.
    return beginMoveColumns(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
}

void DataSetModel::endMoveGridColumn()
{
    fieldsValid_ = false;
    endMoveColumns();
}

void DataSetModel::endResetGridColumns()
{
    fieldsValid_ = false;
    rows_ = dataSet_ ? dataSet_->recordCount() : 0;
    endResetModel();
}

void DataSetModel::gridColumnChanged(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    fieldsValid_ = false;
    emit headerDataChanged(Qt::Horizontal, column, column);
    // With no rows there is no valid index range, so only the header is refreshed.
    if (rows_ > 0)
        emit dataChanged(index(0, column), index(rows_ - 1, column));
}

void DataSetModel::resolveFields() const
{
    // The cache is reused only while it is marked valid and built for the dataset's current field
    // generation; -1 stands for no dataset.
    const int generation = dataSet_ ? dataSet_->fieldsGeneration() : -1;
    if (fieldsValid_ && generation == fieldsGeneration_)
        return;
    // One slot per grid column, null where no field has the name or there is no dataset.
    fields_.assign(columns_->size(), nullptr);
    if (dataSet_)
        for (size_t c = 0; c < columns_->size(); ++c)
            fields_[c] = dataSet_->findField((*columns_)[c].fieldName);
    fieldsGeneration_ = generation;
    fieldsValid_ = true;
}

Field *DataSetModel::fieldOf(int column) const
{
    if (column < 0 || column >= columnCount())
        return nullptr;
    resolveFields();
    // The bounds check above and resolveFields sizing fields_ to the column list keep this index
    // in range.
    return fields_[static_cast<size_t>(column)];
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_->size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !dataSet_)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const Field *f = fieldOf(index.column());
        // While controls are disabled the views may ask for rows that are gone: nothing then.
        if (!f || index.row() >= dataSet_->recordCount())
            return QVariant();
        const QVariant &v = dataSet_->valueAt(index.row(), f->index());
        // Display and edit roles convert the same stored value through different field methods.
        return role == Qt::DisplayRole ? f->displayTextFor(v) : f->editTextFor(v);
    }
    case Qt::TextAlignmentRole: {
        const GridColumn &c = (*columns_)[static_cast<size_t>(index.column())];
        // Alignment precedence: the column's own alignment if set, then the field's, then left and
        // vertically centred.
        if (c.alignment != Qt::Alignment())
            return QVariant::fromValue(c.alignment);
        if (const Field *f = fieldOf(index.column()))
            return QVariant::fromValue(f->alignment());
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    const GridColumn &c = (*columns_)[static_cast<size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return c.title;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c.titleAlignment);
    case Qt::FontRole:
        // The bold font is built from headerFont_ on each call; other titles answer nothing and
        // the header keeps its own font.
        if (c.titleBold) {
            QFont bold = headerFont_;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Field *f = fieldOf(index.column());
    // A cell is editable only when the grid allows editing and none of the field, the dataset or
    // the grid column is read-only.
    if (editable_ && f && !f->readOnly() && dataSet_ && !dataSet_->readOnly()
        && !(*columns_)[static_cast<size_t>(index.column())].readOnly)
        result |= Qt::ItemIsEditable;
    return result;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !dataSet_)
        return false;
    Field *f = fieldOf(index.column());
    if (!f || index.row() >= dataSet_->recordCount())
        return false;
    DataSet *ds = dataSet_.data();
    // When the program already has the dataset in edit or insert state, the text goes into the
    // record being edited, with no move, edit or post.
    const bool programEdit = ds->state() == DataSet::dsEdit || ds->state() == DataSet::dsInsert;
    try {
        if (!programEdit) {
            // Rows count from 0 and records from 1: row 4 is record 5. The dataset moves only when
            // it is on another record.
            if (ds->recNo() != index.row() + 1)
                ds->setRecNo(index.row() + 1);
            ds->edit();
        }
        f->setText(value.toString());
        if (!programEdit)
            ds->post();
        return true;
    } catch (...) {
        // Only an edit that this call started is cancelled, and only while the dataset is still in
        // edit state.
        if (!programEdit && ds->state() == DataSet::dsEdit)
            ds->cancel();
        // Qt's event handling must not be unwound by an exception: report it here.
        Application::handleCurrentException();
        return false;
    }
}

void DataSetModel::dataSetRowsInserted(int first, int last)
{
    // Rows arrive 0-based and inclusive: first 2 and last 4 add three rows.
    Relay relay(relaying_);
    beginInsertRows(QModelIndex(), first, last);
    rows_ += last - first + 1;
    endInsertRows();
}

void DataSetModel::dataSetRowsRemoved(int first, int last)
{
    Relay relay(relaying_);
    beginRemoveRows(QModelIndex(), first, last);
    rows_ -= last - first + 1;
    endRemoveRows();
}

void DataSetModel::dataSetRowMoved(int from, int to)
{
    Relay relay(relaying_);
    // endMoveRows is called only when beginMoveRows accepted the move. The repaint below covers
    // every row between the two positions either way.
    if (beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to))
        endMoveRows();
    dataSetRowsChanged(std::min(from, to), std::max(from, to));
}

void DataSetModel::dataSetRowsChanged(int first, int last)
{
    // No rows or no columns leaves no valid index to name.
    if (rows_ == 0 || columnCount() == 0)
        return;
    // Clamping keeps the range within the rows the views know: with rows_ 5, a report of 3..9
    // repaints rows 3..4.
    first = std::clamp(first, 0, rows_ - 1);
    last = std::clamp(last, 0, rows_ - 1);
    emit dataChanged(index(first, 0), index(last, columnCount() - 1), {Qt::DisplayRole});
}

void DataSetModel::dataSetReset()
{
    Relay relay(relaying_);
    beginResetModel();
    rows_ = dataSet_ ? dataSet_->recordCount() : 0;
    fieldsValid_ = false;
    endResetModel();
}

void DataSetModel::dataSetAfterScroll()
{
    // recNo 0, no current record, maps to -1.
    emit currentRowChanged(dataSet_ && dataSet_->recNo() > 0 ? dataSet_->recNo() - 1 : -1);
}

void DataSetModel::dataSetDestroyed()
{
    Relay relay(relaying_);
    beginResetModel();
    // The dataset is dropped here without being called again.
    dataSet_ = nullptr;
    rows_ = 0;
    fieldsValid_ = false;
    endResetModel();
    emit currentRowChanged(-1);
}
