/*
 * Keeps a cursor over in-memory rows with a set of typed fields, a state (inactive, browse, edit,
 * insert) and two kinds of listeners: observer objects and after-scroll handler functions.
 * Subclasses fill and drop the rows through doOpen() and doClose(), and a row's position is turned
 * into its index in rows_ through physicalRow(). Navigation first calls checkBrowseMode(), so any
 * pending edit is posted or cancelled before the cursor moves. Observer notices are held back
 * while disableControls() calls outnumber enableControls(), and the last enableControls() sends
 * one reset in their place.
 */
#include "platform/db/DataSet.h"

#include "platform/core/Strings.h"
#include "platform/db/DbError.h"

#include <QMetaMethod>
#include <algorithm>

namespace {
// A single static null value, so currentValue() and valueAt() can return a reference even for a
// missing field or row.
const QVariant &nullValue()
{
    static const QVariant null;
    return null;
}
} // namespace

DataSet::DataSet(QObject *parent) : QObject(parent) {}

// A copy is walked because an observer may call removeObserver() from dataSetDestroyed(), which
// would change observers_ during the loop.
DataSet::~DataSet()
{
    // Views hold raw pointers to us; let them let go first.
    const auto observers = observers_;
    for (DataSetObserver *o : observers)
        o->dataSetDestroyed();
}

// Fields may change only while the dataset is closed. The new field's index is the count before
// the push, which is its position in fields_. A clash of names is found with the same comparison
// that findField() uses.
Field *DataSet::addField(const QString &name, FieldType type, int size)
{
    if (active())
        throw DbError::misuse(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (findField(name))
        throw DbError::misuse(QStringLiteral("Duplicate field name '%1'").arg(name));
    fields_.push_back(std::make_unique<Field>(this, name, type, size, fieldCount()));
    ++fieldsGeneration_;
    return fields_.back().get();
}

void DataSet::clearFields()
{
    if (active())
        throw DbError::misuse(QStringLiteral("Cannot perform this operation on an open dataset"));
    fields_.clear();
    ++fieldsGeneration_;
}

Field *DataSet::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        return nullptr;
    return fields_[static_cast<size_t>(index)].get();
}

// Linear search that returns the first match, or nullptr; fieldByName() is the throwing form.
Field *DataSet::findField(const QString &name) const
{
    for (const auto &f : fields_)
        if (sameTextAZ(f->fieldName(), name))
            return f.get();
    return nullptr;
}

Field *DataSet::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return f;
    throw DbError::misuse(QStringLiteral("Field '%1' not found").arg(name));
}

void DataSet::setActive(bool active)
{
    if (active)
        open();
    else
        close();
}

// Opening an open dataset does nothing. The cursor lands on the first row, or on -1 when doOpen()
// produced none, and eof_ is set only in that empty case.
void DataSet::open()
{
    if (active())
        return;
    doOpen();
    state_ = dsBrowse;
    modified_ = false;
    cur_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    if (stateListeners_ > 0)
        emit stateChanged();
    notifyReset();
}

// A pending edit or insert is cancelled, never posted. The state turns inactive before doClose()
// runs.
void DataSet::close()
{
    if (!active())
        return;
    if (state_ == dsEdit || state_ == dsInsert)
        cancel();
    state_ = dsInactive;
    doClose();
    editBuffer_.clear();
    modified_ = false;
    cur_ = -1;
    bof_ = eof_ = true;
    emit stateChanged();
    notifyReset();
}

// One-based: 0 when the dataset is closed, empty or has no current row, and -1 while a new row is
// being inserted.
int DataSet::recNo() const
{
    if (!active())
        return 0;
    if (state_ == dsInsert)
        return -1;
    if (rows_.empty() || cur_ < 0)
        return 0;
    return cur_ + 1;
}

// A number outside 1..recordCount() is ignored without an error.
void DataSet::setRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    if (recNo < 1 || recNo > recordCount())
        return;
    moveTo(recNo - 1);
}

void DataSet::first()
{
    checkActive();
    checkBrowseMode();
    if (!rows_.empty())
        moveTo(0);
    bof_ = true;
    eof_ = rows_.empty();
}

void DataSet::last()
{
    checkActive();
    checkBrowseMode();
    if (!rows_.empty())
        moveTo(recordCount() - 1);
    eof_ = true;
    bof_ = rows_.empty();
}

void DataSet::next()
{
    moveBy(1);
}

void DataSet::prior()
{
    moveBy(-1);
}

// Returns how many rows the cursor really moved and sets only the flag in the direction of travel.
// For example, with 5 rows, cur_ 3 and distance 4: wanted is 7, target 4, moved 1, and eof_ turns
// true because 7 > 4. The sum is taken as long long so a distance near INT_MAX cannot overflow.
int DataSet::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    const int n = recordCount();
    if (n == 0) {
        bof_ = eof_ = true;
        return 0;
    }
    const long long wanted = static_cast<long long>(cur_) + distance;
    const int target = static_cast<int>(std::clamp<long long>(wanted, 0, n - 1));
    const int moved = target - cur_;
    // moveTo() clears both flags, so they are set afterwards; when nothing moved, the flag
    // opposite to the direction keeps its earlier value.
    if (moved != 0)
        moveTo(target);
    if (distance > 0)
        eof_ = wanted > n - 1;
    else if (distance < 0)
        bof_ = wanted < 0;
    return moved;
}

// Clamps pos into range, or to -1 when there are no rows, and notifies only when the current row
// really changed.
void DataSet::moveTo(int pos)
{
    const int n = recordCount();
    pos = n == 0 ? -1 : std::clamp(pos, 0, n - 1);
    const int old = cur_;
    cur_ = pos;
    bof_ = eof_ = n == 0;
    if (old != cur_)
        notifyAfterScroll();
}

// Brings the cursor back into range after rows were added or removed, without notifying anyone;
// bof_ is true on the first row or when there are no rows.
void DataSet::settleCursor()
{
    const int n = recordCount();
    if (n == 0)
        cur_ = -1;
    else if (cur_ < 0)
        cur_ = 0;
    else if (cur_ >= n)
        cur_ = n - 1;
    bof_ = cur_ <= 0;
    eof_ = n == 0;
}

void DataSet::edit()
{
    checkWritable();
    throw DbError::misuse(QStringLiteral("Operation not supported"));
}

void DataSet::append()
{
    checkWritable();
    throw DbError::misuse(QStringLiteral("Operation not supported"));
}

void DataSet::insert()
{
    checkWritable();
    throw DbError::misuse(QStringLiteral("Operation not supported"));
}

void DataSet::post()
{
    checkWritable();
    throw DbError::misuse(QStringLiteral("Operation not supported"));
}

void DataSet::cancel()
{
    // Nothing can be pending on a dataset that cannot edit.
}

void DataSet::remove()
{
    checkWritable();
    throw DbError::misuse(QStringLiteral("Operation not supported"));
}

// Leaving edit or insert mode: a changed buffer is posted, an unchanged one cancelled.
void DataSet::checkBrowseMode()
{
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    if (modified_)
        post();
    else
        cancel();
}

void DataSet::disableControls()
{
    ++disableCount_;
}

// Surplus calls at zero are ignored. Because notices were dropped while controls were disabled,
// the last call sends a full reset.
void DataSet::enableControls()
{
    if (disableCount_ == 0)
        return;
    if (--disableCount_ > 0)
        return;
    controlsEnabled();
    notifyReset();
}

// Null and duplicate observers are ignored, so each observer is told at most once per notice.
void DataSet::addObserver(DataSetObserver *observer)
{
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void DataSet::removeObserver(DataSetObserver *observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Ids only grow and are never reused. Each handler is kept behind a shared_ptr so
// notifyAfterScroll() can keep it alive while it removes itself.
int DataSet::addAfterScrollHandler(std::function<void(DataSet &)> handler)
{
    const int id = nextHandlerId_++;
    afterScroll_.emplace_back(id, std::make_shared<const std::function<void(DataSet &)>>(std::move(handler)));
    return id;
}

void DataSet::removeAfterScrollHandler(int id)
{
    afterScroll_.erase(
        std::remove_if(afterScroll_.begin(), afterScroll_.end(), [id](const auto &h) { return h.first == id; }),
        afterScroll_.end());
}

// In insert mode only the edit buffer counts. In edit mode a field set through setCurrentValue()
// reads from the buffer, while every other field still reads from the stored row.
const QVariant &DataSet::currentValue(int fieldIndex) const
{
    if (fieldIndex < 0)
        return nullValue();
    const auto i = static_cast<size_t>(fieldIndex);
    if (state_ == dsInsert)
        return i < editBuffer_.size() ? editBuffer_[i] : nullValue();
    if (state_ == dsEdit && i < editDirty_.size() && editDirty_[i])
        return editBuffer_[i];
    if (cur_ < 0 || cur_ >= recordCount())
        return nullValue();
    const Row &row = rows_[static_cast<size_t>(physicalRow(cur_))];
    return i < row.size() ? row[i] : nullValue();
}

// An index outside the fields is ignored. Dirty marks are kept only in edit mode, and
// editDirtyList_ records each marked index once so resetEditDirty() can clear just those.
void DataSet::setCurrentValue(int fieldIndex, QVariant value)
{
    if (readOnly_)
        raiseReadOnly();
    if (state_ != dsEdit && state_ != dsInsert)
        throw DbError::misuse(QStringLiteral("Dataset not in edit or insert mode"));
    if (fieldIndex < 0 || fieldIndex >= fieldCount())
        return;
    const auto i = static_cast<size_t>(fieldIndex);
    if (editBuffer_.size() <= i)
        editBuffer_.resize(static_cast<size_t>(fieldCount()));
    editBuffer_[i] = std::move(value);
    if (state_ == dsEdit) {
        if (editDirty_.size() <= i)
            editDirty_.resize(static_cast<size_t>(fieldCount()), 0);
        if (!editDirty_[i]) {
            editDirty_[i] = 1;
            editDirtyList_.push_back(fieldIndex);
        }
    }
    modified_ = true;
}

const QVariant &DataSet::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= recordCount() || fieldIndex < 0)
        return nullValue();
    const Row &r = rows_[static_cast<size_t>(physicalRow(row))];
    return static_cast<size_t>(fieldIndex) < r.size() ? r[static_cast<size_t>(fieldIndex)] : nullValue();
}

void DataSet::clearRows()
{
    rows_.clear();
    order_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
}

// Clears every mark when the field count has changed, otherwise only the listed ones. The buffer
// is grown but keeps its old values.
void DataSet::resetEditDirty()
{
    const auto n = static_cast<size_t>(fieldCount());
    if (editDirty_.size() != n) {
        editDirty_.assign(n, 0);
    } else {
        for (int i : editDirtyList_)
            editDirty_[static_cast<size_t>(i)] = 0;
    }
    editDirtyList_.clear();
    if (editBuffer_.size() < n)
        editBuffer_.resize(n);
}

void DataSet::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    // Edit and post run per row in bulk loads: skip the signal machinery when nobody listens.
    if (stateListeners_ > 0)
        emit stateChanged();
}

// Counts connections to stateChanged so setState() can skip emitting when none exist.
void DataSet::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&DataSet::stateChanged))
        ++stateListeners_;
}

void DataSet::disconnectNotify(const QMetaMethod &signal)
{
    // An invalid method means "all signals" (a disconnect of everything or a receiver's death).
    if (!signal.isValid())
        stateListeners_ = static_cast<int>(receivers(SIGNAL(stateChanged())));
    else if (signal == QMetaMethod::fromSignal(&DataSet::stateChanged) && stateListeners_ > 0)
        --stateListeners_;
}

// Observers may detach themselves while being told; index loops stay valid when they do.
#define KV_FOR_EACH_OBSERVER(call)                                                                                     \
    for (size_t i_ = 0; i_ < observers_.size(); ++i_)                                                                  \
        observers_[i_]->call;

void DataSet::notifyRowsInserted(int first, int last)
{
    if (disableCount_ == 0)
        KV_FOR_EACH_OBSERVER(dataSetRowsInserted(first, last))
}

void DataSet::notifyRowsRemoved(int first, int last)
{
    if (disableCount_ == 0)
        KV_FOR_EACH_OBSERVER(dataSetRowsRemoved(first, last))
}

void DataSet::notifyRowMoved(int from, int to)
{
    if (disableCount_ == 0)
        KV_FOR_EACH_OBSERVER(dataSetRowMoved(from, to))
}

void DataSet::notifyRowsChanged(int first, int last)
{
    if (disableCount_ == 0)
        KV_FOR_EACH_OBSERVER(dataSetRowsChanged(first, last))
}

// A reset is followed by an after-scroll notice, because the current row may now be a different
// one.
void DataSet::notifyReset()
{
    if (disableCount_ != 0)
        return;
    KV_FOR_EACH_OBSERVER(dataSetReset())
    KV_FOR_EACH_OBSERVER(dataSetAfterScroll())
}

// Handlers run even while controls are disabled; only observers are held back.
void DataSet::notifyAfterScroll()
{
    if (disableCount_ == 0)
        KV_FOR_EACH_OBSERVER(dataSetAfterScroll())
    for (size_t i = 0; i < afterScroll_.size(); ++i) {
        const auto handler = afterScroll_[i].second; // a handler may remove itself
        (*handler)(*this);
    }
}

#undef KV_FOR_EACH_OBSERVER

void DataSet::raiseReadOnly() const
{
    throw DbError::misuse(QStringLiteral("Cannot modify a read-only dataset"));
}

void DataSet::checkActive() const
{
    if (!active())
        throw DbError::misuse(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// Throws for a closed dataset first, then for a read-only one.
void DataSet::checkWritable() const
{
    checkActive();
    if (readOnly_)
        raiseReadOnly();
}
