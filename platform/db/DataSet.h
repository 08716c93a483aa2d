#pragma once

#include "platform/db/Field.h"
#include "platform/db/FieldType.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class DataSet;

// What a view (a grid model) hears from a dataset. Positions are 0-based rows in the current
// order; each call comes after the change. While controls are disabled nothing but reset is
// sent: one reset at the outermost enableControls stands for everything that changed.
class DataSetObserver
{
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetRowsInserted(int first, int last) = 0;
    virtual void dataSetRowsRemoved(int first, int last) = 0;
    virtual void dataSetRowMoved(int from, int to) = 0;
    virtual void dataSetRowsChanged(int first, int last) = 0;
    virtual void dataSetReset() = 0;
    // The current row changed (also sent after a reset settles the cursor).
    virtual void dataSetAfterScroll() = 0;
    // The dataset is being destroyed; the observer must drop its pointer.
    virtual void dataSetDestroyed() = 0;
};

// A set of rows with named, typed fields and a 1-based cursor. The base holds the rows in
// cursor order (or through a permutation a subclass maintains) and implements reading,
// navigation and notification; editing is for subclasses that allow it and raises here.
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum State { dsInactive, dsBrowse, dsEdit, dsInsert };
    using Row = std::vector<QVariant>;

    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // Fields. Adding or removing fields needs a closed dataset.
    Field *addField(const QString &name, FieldType type, int size = 0);
    void clearFields();
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field *field(int index) const;                 // nullptr when out of range
    Field *findField(const QString &name) const;   // folds A-Z; nullptr when unknown
    Field *fieldByName(const QString &name) const; // raises "Field '<name>' not found"
    // Changes whenever fields are added or cleared: Field pointers held from before may dangle.
    int fieldsGeneration() const { return fieldsGeneration_; }

    // Life.
    bool active() const { return state_ != dsInactive; }
    void setActive(bool active);
    void open();
    void close();
    State state() const { return state_; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Cursor. recNo is 1-based in the current order: 0 when closed or empty, -1 while a new
    // row is being inserted. setRecNo outside 1..recordCount is ignored. Moving the cursor
    // while editing posts the change first (or cancels an unmodified one).
    int recNo() const;
    void setRecNo(int recNo);
    int recordCount() const { return active() ? static_cast<int>(rows_.size()) : 0; }
    void first();
    void next();
    void prior();
    void last();
    int moveBy(int distance); // returns the distance actually moved
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return recordCount() == 0; }

    // Editing. Here all raise: "Cannot modify a read-only dataset" when read-only, otherwise
    // "Operation not supported". MemTable implements them.
    virtual void edit();
    virtual void append();
    virtual void insert();
    virtual void post();
    virtual void cancel();
    virtual void remove();
    bool modified() const { return modified_; }
    // Posts or cancels a pending edit, as a scroll does.
    void checkBrowseMode();

    // Screen updates. Calls nest; while disabled views hear nothing per row and at the
    // outermost enableControls exactly one reset (also when nothing changed).
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    void addObserver(DataSetObserver *observer);
    void removeObserver(DataSetObserver *observer);

    // Handlers run after every cursor move that changes the current row, also while controls
    // are disabled: what follows the row (a detail list) must stay right. Returns an id for removal.
    int addAfterScrollHandler(std::function<void(DataSet &)> handler);
    void removeAfterScrollHandler(int id);

    // Field access for Field (not for general use).
    const QVariant &currentValue(int fieldIndex) const;
    void setCurrentValue(int fieldIndex, QVariant value);
    // The stored value at a 0-based row of the current order (editing does not show here).
    const QVariant &valueAt(int row, int fieldIndex) const;

signals:
    void stateChanged();

protected:
    // Subclass hooks: doOpen runs before the dataset turns active (fields may still be added),
    // doClose after it turned inactive (fields may be cleared). The rows are theirs to fill or
    // drop; the cursor is settled by open and close.
    virtual void doOpen() {}
    virtual void doClose() {}
    // Called with controls disabled going back to enabled, before the reset goes out.
    virtual void controlsEnabled() {}

    // Row storage in physical order. When ordered_ is set, order_[pos] is the physical row at
    // cursor position pos; otherwise physical order is cursor order.
    std::vector<Row> rows_;
    std::vector<int> order_;
    bool ordered_ = false;
    int physicalRow(int pos) const { return ordered_ ? order_[static_cast<size_t>(pos)] : pos; }

    // Appending rows for a subclass filling a buffer; no notifications (call resetView after).
    void appendRow(Row &&row) { rows_.push_back(std::move(row)); }
    void clearRows();

    // The cursor, 0-based; valid when 0 <= cur_ < recordCount.
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = dsInactive;
    // Insert state: the whole new row. Edit state: only the fields marked in editDirty_ hold
    // new values; the others read through to the stored row (no copy of the row per edit).
    Row editBuffer_;
    std::vector<unsigned char> editDirty_;
    std::vector<int> editDirtyList_; // the marked fields, each once
    // Starts an edit buffer with no field marked (no allocation once sized).
    void resetEditDirty();
    bool modified_ = false;

    void setState(State state);
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;
    // Puts the cursor at pos (clamped) with bof/eof cleared, notifying after-scroll when the
    // current row changed.
    void moveTo(int pos);
    // Settles the cursor after a bulk change: keeps it in range; first row when it was none.
    void settleCursor();

    // Notifications, dropped while controls are disabled (then noted for the final reset).
    void notifyRowsInserted(int first, int last);
    void notifyRowsRemoved(int first, int last);
    void notifyRowMoved(int from, int to);
    void notifyRowsChanged(int first, int last);
    void notifyReset();
    void notifyAfterScroll();

    [[noreturn]] void raiseReadOnly() const;
    void checkActive() const;
    void checkWritable() const;

private:
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<DataSetObserver *> observers_;
    // Shared so a call survives its handler removing itself, without copying the function.
    std::vector<std::pair<int, std::shared_ptr<const std::function<void(DataSet &)>>>> afterScroll_;
    int nextHandlerId_ = 1;
    int disableCount_ = 0;
    int fieldsGeneration_ = 0;
    int stateListeners_ = 0;
    bool readOnly_ = false;
};
