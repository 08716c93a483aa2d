#pragma once

#include "platform/db/DataSet.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// An index definition of a memory table: one field or several joined by ";".
struct MemTableIndexDef
{
    QString name;
    QString fields;
    bool descending = false;
    bool caseInsensitive = false; // folds A-Z only
};

// An in-memory table: rows kept in insertion order, shown in the order of the current index.
// Ordering is stable (equal keys keep insertion order), NULLs first, numbers by value, strings
// by UTF-16 code unit (so Hangul falls in dictionary order); a descending index reverses the
// key order. A posted row takes its place in the current index at once, except while controls
// are disabled: then rows stay where they were put and the table sorts once at the outermost
// enableControls. An optional key field keeps a hash for constant-time exact locate.
class MemTable : public DataSet
{
    Q_OBJECT
public:
    explicit MemTable(QObject *parent = nullptr);

    // Drops any rows and opens the table empty with the defined fields (re-creating an open
    // table empties it). Index definitions, the index name and the key field stay.
    void createDataSet();
    // Drops every row; fields, index definitions, the index name and the key field stay. A
    // closed table has no rows and stays closed.
    void emptyDataSet();

    // Index definitions. Names compare folding A-Z; a duplicate name replaces the definition.
    void addIndexDef(const QString &name, const QString &fields, bool descending = false, bool caseInsensitive = false);
    void clearIndexDefs(); // also drops the current index
    int indexDefCount() const { return static_cast<int>(indexDefs_.size()); }
    const MemTableIndexDef &indexDef(int i) const { return indexDefs_[static_cast<size_t>(i)]; }
    int findIndexDef(const QString &name) const; // -1 when none
    // "" shows insertion order. An unknown name raises "Index '<name>' not found". The current
    // row stays current.
    QString indexName() const { return indexName_; }
    void setIndexName(const QString &name);

    // Re-arranges the rows themselves (the insertion order) by the fields, stably, ascending;
    // the current index, if any, still decides what is shown. The current row stays current.
    void sortOn(const QString &fields, bool caseInsensitive = false);

    // The field whose values the lookup hash holds; "" for none.
    void setKeyField(const QString &fieldName);
    QString keyField() const;
    // Moves to the first row in the current order whose field equals the value exactly (whole
    // value, case-sensitive). Constant time on the key field, a scan otherwise. False, cursor
    // unchanged, when there is none.
    bool locate(const QString &fieldName, const QVariant &value);
    bool locate(const Field *field, const QVariant &value); // a field of this table

    // Reserves room for this many rows (bulk loads).
    void reserve(int rows);

    void edit() override;
    void append() override;
    void insert() override;
    void post() override;
    void cancel() override;
    void remove() override;

protected:
    void doOpen() override;
    void doClose() override;
    void controlsEnabled() override;

private:
    struct SortKey
    {
        int field;
        bool caseInsensitive;
    };

    // What an edit changes besides the values: the key hash, the row's place in the index.
    struct EditEffect
    {
        bool keyChanged = false;
        bool orderChanged = false;
    };

    void beginNewRow(bool atCursor);
    // The steps of post: an edited row (its values stored, hash and place kept right) and a
    // new row (stored at its physical slot, then placed in the current order).
    void postEdit();
    EditEffect editEffect(int phys) const;
    void moveToIndexPlace(int phys);
    void postInsert();
    int storeNewRow();
    // Puts the physical row into order_ where the index wants it; answers that position.
    int insertInOrder(int phys);
    void dropRows();
    // Total order on physical rows for the current index: keys, then insertion order.
    bool indexLess(int a, int b) const;
    bool isIndexField(int field) const;
    int compareRows(int a, int b, const std::vector<SortKey> &keys) const;
    void rebuildOrder();
    std::vector<SortKey> resolveKeys(const QString &fields, bool caseInsensitive) const;
    int positionOf(int physical) const;
    void shiftPhysical(int from, int delta);

    QString hashKey(const QVariant &v) const;
    std::optional<QString> rowKey(int physical) const;
    void hashAdd(int physical);
    void hashRemove(int physical);
    void rebuildHash();

    std::vector<MemTableIndexDef> indexDefs_;
    QString indexName_;
    std::vector<SortKey> indexKeys_;
    bool descending_ = false;
    bool sortPending_ = false;

    mutable std::vector<int> pos_; // physical row -> position in order_, when ordered_
    mutable bool posDirty_ = true;

    int keyField_ = -1;
    QHash<QString, int> keyHash_;  // key -> a physical row holding it
    QHash<QString, int> keyDupes_; // key -> number of further rows holding it
    // Where the last key lookup landed, and whether lookups walk the rows in the order they
    // were added (merging sorted results does): then the next row is tried before the hash.
    int lastKeyRow_ = -1;
    bool keyWalk_ = false;
    int insertAt_ = -1; // physical slot of a row being inserted; -1 appends
};
