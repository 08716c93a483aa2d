#pragma once

#include "platform/db/DataSet.h"
#include "platform/ui/GridColumn.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QPointer>
#include <vector>

// A table model over a dataset, one model column per grid column. Cells show the field's
// displayText; a column bound to no known field shows nothing. It hears the dataset as an
// observer: per-row signals while controls are enabled, nothing while they are disabled, one
// model reset at the outermost enableControls. It answers only the display, edit and
// alignment roles, and for the header the title, its alignment and its bold font.
class DataSetModel : public QAbstractTableModel, private DataSetObserver
{
    Q_OBJECT
public:
    // columns: the list the model shows; it belongs to the caller (the grid) and must outlive
    // the model. Changes to it are announced with the column calls below.
    explicit DataSetModel(const std::vector<GridColumn> *columns, QObject *parent = nullptr);
    ~DataSetModel() override;

    DataSet *dataSet() const { return dataSet_.data(); }
    void setDataSet(DataSet *dataSet);

    // Announcements of column list changes (made by the owner of the list).
    void beginInsertGridColumns(int first, int last) { beginInsertColumns(QModelIndex(), first, last); }
    void endInsertGridColumns();
    void beginRemoveGridColumns(int first, int last) { beginRemoveColumns(QModelIndex(), first, last); }
    void endRemoveGridColumns();
    bool beginMoveGridColumn(int from, int to);
    void endMoveGridColumn();
    void beginResetGridColumns() { beginResetModel(); }
    void endResetGridColumns();
    void gridColumnChanged(int column); // title, title look, alignment or field changed

    // The font bold titles are drawn in (the header's font made bold).
    void setHeaderFont(const QFont &font) { headerFont_ = font; }

    // The field column c shows, or nullptr.
    Field *fieldOf(int column) const;
    // Whether cells may be edited through setData (the grid's editing option).
    void setEditable(bool editable) { editable_ = editable; }
    bool editable() const { return editable_; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Edits the dataset: edit, set the field from the text, post (a dataset already being
    // edited by the program is left in edit state). A failure cancels the edit, goes to the
    // application's exception handler and answers false.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // True while the model relays a dataset change to the views: a current-row change a view
    // makes meanwhile is its own bookkeeping, not a user's move.
    bool relaying() const { return relaying_ > 0; }

signals:
    // The dataset's current row (0-based, -1 for none) after a scroll or a reset.
    void currentRowChanged(int row);

private:
    void dataSetRowsInserted(int first, int last) override;
    void dataSetRowsRemoved(int first, int last) override;
    void dataSetRowMoved(int from, int to) override;
    void dataSetRowsChanged(int first, int last) override;
    void dataSetReset() override;
    void dataSetAfterScroll() override;
    void dataSetDestroyed() override;

    void resolveFields() const;

    const std::vector<GridColumn> *columns_;
    QPointer<DataSet> dataSet_;
    int rows_ = 0; // the row count the views were last told
    mutable std::vector<Field *> fields_;
    mutable int fieldsGeneration_ = -1;
    mutable bool fieldsValid_ = false;
    QFont headerFont_;
    bool editable_ = true;
    int relaying_ = 0;
};
