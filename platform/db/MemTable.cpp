/*
 * Keeps a table of rows in memory. Rows sit in rows_ in physical (insertion) order. A named index
 * adds a sorted view: order_ maps a position to a physical row, and pos_ is its inverse, rebuilt
 * lazily whenever posDirty_ is set. A key field adds keyHash_, which maps each non-NULL key's text
 * to one physical row, while keyDupes_ counts the extra holders of that key. cur_ is a position in
 * the current view, so every change to rows_ must also shift, resort or rebuild order_, pos_ and
 * the hash. Inserts made while controls are disabled are sorted once later, in controlsEnabled.
 */
#include "platform/db/MemTable.h"

#include "platform/core/Strings.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// Bool counts as a number, so true compares as 1 against ints and doubles through the double path
// below.
bool isNumberType(int t)
{
    return isIntegerTypeId(t) || t == QMetaType::Double || t == QMetaType::Float || t == QMetaType::Bool;
}

// Needs only operator< on T and returns -1, 0 or 1.
template <typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Exact for every pair of integer kinds, unsigned 64-bit values beyond the signed range included.
int compareIntegers(const QVariant &a, const QVariant &b)
{
    // ULong goes through toULongLong as well, so it is read as unsigned.
    const auto isUnsigned64 = [](const QVariant &v) {
        return v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong;
    };
    // std::cmp_less compares signed and unsigned by their true values: ULongLong 2^63 against
    // LongLong -1 gives 1, where a plain conversion would wrap.
    const auto compare = [](auto x, auto y) { return std::cmp_less(x, y) ? -1 : (std::cmp_less(y, x) ? 1 : 0); };
    if (isUnsigned64(a))
        return isUnsigned64(b) ? compare(a.toULongLong(), b.toULongLong()) : compare(a.toULongLong(), b.toLongLong());
    return isUnsigned64(b) ? compare(a.toLongLong(), b.toULongLong()) : compare(a.toLongLong(), b.toLongLong());
}

// NULL sorts before every value; numbers by value; strings by UTF-16 code unit (or folding
// A-Z); dates and times by value.
int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    // NULL is checked first: two NULLs are equal, and a NULL against any value gives -1.
    const bool aNull = isNullValue(a);
    const bool bNull = isNullValue(b);
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const int ta = a.typeId();
    const int tb = b.typeId();
    // Two doubles are read in place, with no conversion.
    if (ta == QMetaType::Double && tb == QMetaType::Double)
        return threeWay(*static_cast<const double *>(a.constData()), *static_cast<const double *>(b.constData()));
    if (ta == QMetaType::QString && tb == QMetaType::QString) {
        const auto &x = *static_cast<const QString *>(a.constData());
        const auto &y = *static_cast<const QString *>(b.constData());
        // compare() may return any magnitude, so the result is clamped to -1, 0 or 1.
        const int c = caseInsensitive ? compareTextAZ(x, y) : x.compare(y, Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (isIntegerTypeId(ta) && isIntegerTypeId(tb))
        return compareIntegers(a, b);
    // Mixed number kinds, such as an int against a double or a bool, compare as doubles.
    if (isNumberType(ta) && isNumberType(tb))
        return threeWay(a.toDouble(), b.toDouble());
    if (ta == tb) {
        switch (ta) {
        case QMetaType::QDate:
            return threeWay(a.toDate(), b.toDate());
        case QMetaType::QTime:
            return threeWay(a.toTime(), b.toTime());
        case QMetaType::QDateTime:
            return threeWay(a.toDateTime(), b.toDateTime());
        case QMetaType::QByteArray:
            return threeWay(a.toByteArray(), b.toByteArray());
        default:
            break;
        }
    }
    // Anything else, such as a date against a string, compares by its text form.
    return threeWay(Field::valueToString(a), Field::valueToString(b));
}

// Equality as locate sees it: int 3 and double 3.0 are the same value here.
bool sameValue(const QVariant &a, const QVariant &b)
{
    return compareValues(a, b, false) == 0;
}

} // namespace

MemTable::MemTable(QObject *parent) : DataSet(parent) {}

// A closed table is emptied and opened. The current index's keys are resolved again, so their
// field numbers match the fields defined now. An open table is only emptied.
void MemTable::createDataSet()
{
    if (!active()) {
        dropRows();
        if (!indexName_.isEmpty())
            indexKeys_ = resolveKeys(indexDef(findIndexDef(indexName_)).fields,
                                     indexDef(findIndexDef(indexName_)).caseInsensitive);
        if (keyField_ >= 0)
            rebuildHash();
        open();
        return;
    }
    emptyDataSet();
}

void MemTable::emptyDataSet()
{
    if (!active())
        return;
    // A pending edit or insert is cancelled first, so no edit stays open once its row is dropped.
    if (state() == dsEdit || state() == dsInsert)
        cancel();
    dropRows();
    settleCursor();
    notifyReset();
}

// Clears the rows and every structure derived from them together. ordered_ and indexKeys_ survive,
// so an index stays in force for rows added later.
void MemTable::dropRows()
{
    rows_.clear();
    order_.clear();
    pos_.clear();
    posDirty_ = true;
    keyHash_.clear();
    keyDupes_.clear();
    lastKeyRow_ = -1;
    keyWalk_ = false;
    sortPending_ = false;
    cur_ = -1;
}

// Only capacity is reserved: order_ only when an index is active, the hash only when there is a
// key field.
void MemTable::reserve(int rows)
{
    if (rows <= 0)
        return;
    rows_.reserve(static_cast<size_t>(rows));
    if (ordered_)
        order_.reserve(static_cast<size_t>(rows));
    if (keyField_ >= 0)
        keyHash_.reserve(rows);
}

// ---- index definitions and ordering ----------------------------------------------------

void MemTable::addIndexDef(const QString &name, const QString &fields, bool descending, bool caseInsensitive)
{
    MemTableIndexDef def{name, fields, descending, caseInsensitive};
    const int i = findIndexDef(name);
    // An existing definition with the same name, matched with A-Z folding, is replaced in place.
    if (i >= 0)
        indexDefs_[static_cast<size_t>(i)] = def;
    else
        indexDefs_.push_back(def);
    // Redefining the current index re-sorts by the new definition.
    if (i >= 0 && sameTextAZ(name, indexName_))
        setIndexName(indexName_);
}

void MemTable::clearIndexDefs()
{
    // The index is dropped first, restoring physical order; once the definitions are cleared, its
    // name could no longer be found.
    setIndexName(QString());
    indexDefs_.clear();
}

int MemTable::findIndexDef(const QString &name) const
{
    for (size_t i = 0; i < indexDefs_.size(); ++i)
        if (sameTextAZ(indexDefs_[i].name, name))
            return static_cast<int>(i);
    return -1;
}

std::vector<MemTable::SortKey> MemTable::resolveKeys(const QString &fields, bool caseInsensitive) const
{
    std::vector<SortKey> keys;
    // Field names are split on ';' with blanks skipped: "Name; Age" gives two keys, both with the
    // same case rule.
    for (const QString &part : fields.split(u';', Qt::SkipEmptyParts)) {
        const QString name = trimText(part);
        if (!name.isEmpty())
            keys.push_back(SortKey{fieldByName(name)->index(), caseInsensitive});
    }
    return keys;
}

void MemTable::setIndexName(const QString &name)
{
    // The cursor's physical row is taken before the view changes, so it stays on the same record
    // afterwards.
    const int keepPhys = cur_ >= 0 && cur_ < static_cast<int>(rows_.size()) ? physicalRow(cur_) : -1;
    if (name.isEmpty()) {
        // Already unordered: nothing changes and no reset is sent.
        if (!ordered_ && indexName_.isEmpty())
            return;
        indexName_.clear();
        indexKeys_.clear();
        ordered_ = false;
        sortPending_ = false;
        order_.clear();
        pos_.clear();
        posDirty_ = true;
        // Without an index, a position equals its physical row.
        if (keepPhys >= 0)
            cur_ = keepPhys;
        notifyReset();
        return;
    }
    const int i = findIndexDef(name);
    if (i < 0)
        throw DbError::misuse(QStringLiteral("Index '%1' not found").arg(name));
    const MemTableIndexDef &def = indexDefs_[static_cast<size_t>(i)];
    // Keys are resolved before any member changes, so a failure here leaves the old index in
    // force.
    auto keys = resolveKeys(def.fields, def.caseInsensitive);
    indexName_ = name;
    indexKeys_ = std::move(keys);
    descending_ = def.descending;
    ordered_ = true;
    rebuildOrder();
    // cur_ is set again from the physical row taken above; rebuildOrder read cur_ as a position in
    // the old order_.
    if (keepPhys >= 0)
        cur_ = positionOf(keepPhys);
    notifyReset();
}

int MemTable::compareRows(int a, int b, const std::vector<SortKey> &keys) const
{
    const Row &ra = rows_[static_cast<size_t>(a)];
    const Row &rb = rows_[static_cast<size_t>(b)];
    // Keys are compared in turn; the first one that differs decides.
    for (const SortKey &k : keys) {
        const int c =
            compareValues(ra[static_cast<size_t>(k.field)], rb[static_cast<size_t>(k.field)], k.caseInsensitive);
        if (c != 0)
            return c;
    }
    return 0;
}

bool MemTable::isIndexField(int field) const
{
    for (const SortKey &k : indexKeys_)
        if (k.field == field)
            return true;
    return false;
}

// Descending negates only the key comparison. Ties still go by ascending physical number, so with
// equal keys row 2 comes before row 5 in either direction.
bool MemTable::indexLess(int a, int b) const
{
    int c = compareRows(a, b, indexKeys_);
    if (descending_)
        c = -c;
    // Ties fall back to insertion order: that makes the order stable and total.
    return c != 0 ? c < 0 : a < b;
}

void MemTable::rebuildOrder()
{
    // The cursor's physical row is read through the old order_ before it is rebuilt.
    const int keepPhys = cur_ >= 0 && cur_ < static_cast<int>(order_.size()) ? order_[static_cast<size_t>(cur_)] : -1;
    order_.resize(rows_.size());
    std::iota(order_.begin(), order_.end(), 0);
    // std::sort is enough because indexLess never returns equal for two different rows.
    std::sort(order_.begin(), order_.end(), [this](int a, int b) { return indexLess(a, b); });
    posDirty_ = true;
    sortPending_ = false;
    if (keepPhys >= 0)
        cur_ = positionOf(keepPhys);
}

// After any change that sets posDirty_, the inverse is rebuilt in one O(n) pass; later lookups are
// O(1) until the next change.
int MemTable::positionOf(int physical) const
{
    if (!ordered_)
        return physical;
    if (posDirty_) {
        pos_.assign(order_.size(), -1);
        for (size_t i = 0; i < order_.size(); ++i)
            pos_[static_cast<size_t>(order_[i])] = static_cast<int>(i);
        posDirty_ = false;
    }
    return pos_[static_cast<size_t>(physical)];
}

// Rearranges rows_ itself by the given fields without setting an index. The sort is stable, so
// equal rows keep their relative order. newIndexOf maps each old physical number to its new one.
void MemTable::sortOn(const QString &fields, bool caseInsensitive)
{
    checkActive();
    checkBrowseMode();
    const auto keys = resolveKeys(fields, caseInsensitive);
    const int keepPhys = cur_ >= 0 && cur_ < recordCount() ? physicalRow(cur_) : -1;
    std::vector<int> perm(rows_.size());
    std::iota(perm.begin(), perm.end(), 0);
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return compareRows(a, b, keys) < 0; });
    std::vector<int> newIndexOf(rows_.size());
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    for (size_t i = 0; i < perm.size(); ++i) {
        newIndexOf[static_cast<size_t>(perm[i])] = static_cast<int>(i);
        sorted.push_back(std::move(rows_[static_cast<size_t>(perm[i])]));
    }
    rows_ = std::move(sorted);
    // Every physical number changed, so the hash is rebuilt.
    if (keyField_ >= 0)
        rebuildHash();
    if (ordered_) {
        // Ties of the index follow the new insertion order.
        order_.assign(rows_.size(), 0);
        for (size_t i = 0; i < order_.size(); ++i)
            order_[i] = static_cast<int>(i);
        // order_ now holds new physical numbers, so cur_ is cleared first to stop rebuildOrder
        // from remapping the cursor through it; the cursor is restored below through newIndexOf.
        cur_ = -1;
        rebuildOrder();
        if (keepPhys >= 0)
            cur_ = positionOf(newIndexOf[static_cast<size_t>(keepPhys)]);
    } else if (keepPhys >= 0) {
        cur_ = newIndexOf[static_cast<size_t>(keepPhys)];
    }
    notifyReset();
}

void MemTable::controlsEnabled()
{
    // The sort deferred by inserts and edits made while controls were disabled is done here, once.
    if (sortPending_ && ordered_)
        rebuildOrder();
    sortPending_ = false;
}

// ---- key hash ----------------------------------------------------------------------------

void MemTable::setKeyField(const QString &fieldName)
{
    // An empty name turns the hash off; rebuildHash then only clears it.
    keyField_ = fieldName.isEmpty() ? -1 : fieldByName(fieldName)->index();
    rebuildHash();
}

QString MemTable::keyField() const
{
    const Field *f = field(keyField_);
    return f ? f->fieldName() : QString();
}

namespace {
// Strings are their own key (no copy, not even of the reference); other kinds by their text.
const QString &keyText(const QVariant &v, QString &scratch)
{
    // The returned reference points either into the variant or into scratch, so it lives only as
    // long as both; hashKey copies it out.
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    scratch = Field::valueToString(v);
    return scratch;
}
} // namespace

QString MemTable::hashKey(const QVariant &v) const
{
    QString scratch;
    return keyText(v, scratch);
}

std::optional<QString> MemTable::rowKey(int physical) const
{
    if (keyField_ < 0)
        return std::nullopt;
    const QVariant &v = rows_[static_cast<size_t>(physical)][static_cast<size_t>(keyField_)];
    // NULL keys stay out of the hash, so a NULL is never found through it.
    if (isNullValue(v))
        return std::nullopt; // NULL keys are never looked up
    return hashKey(v);
}

// The first holder of a key keeps the hash entry; later holders are only counted. Three rows
// holding "A" give a hash entry for the first and keyDupes_["A"] == 2.
void MemTable::hashAdd(int physical)
{
    const std::optional<QString> key = rowKey(physical);
    if (!key)
        return;
    auto it = keyHash_.find(*key);
    if (it == keyHash_.end())
        keyHash_.insert(*key, physical);
    else
        ++keyDupes_[*key];
}

void MemTable::hashRemove(int physical)
{
    const std::optional<QString> key = rowKey(physical);
    if (!key)
        return;
    auto dup = keyDupes_.find(*key);
    // No extra holders means this row is the only one, so the entry goes.
    if (dup == keyDupes_.end()) {
        keyHash_.remove(*key);
        return;
    }
    if (--dup.value() == 0)
        keyDupes_.erase(dup);
    // If the hash pointed at another holder, it is left as it is; otherwise a linear scan picks
    // the lowest other physical row with the key.
    auto it = keyHash_.find(*key);
    if (it != keyHash_.end() && it.value() == physical) {
        // The row the hash pointed at goes: point at another holder of the key.
        for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
            if (i != physical && rowKey(i) == key) {
                it.value() = i;
                break;
            }
        }
    }
}

void MemTable::rebuildHash()
{
    keyHash_.clear();
    keyDupes_.clear();
    if (keyField_ < 0)
        return;
    keyHash_.reserve(static_cast<qsizetype>(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i)
        hashAdd(static_cast<int>(i));
}

// After a row is inserted or removed at physical number `from`, every stored physical number from
// there on moves by delta: inserting at 2 makes rows 2 and 3 into 3 and 4. pos_ is indexed by
// physical number, so it is marked for rebuilding.
void MemTable::shiftPhysical(int from, int delta)
{
    for (int &p : order_)
        if (p >= from)
            p += delta;
    for (auto it = keyHash_.begin(); it != keyHash_.end(); ++it)
        if (it.value() >= from)
            it.value() += delta;
    posDirty_ = true;
}

bool MemTable::locate(const QString &fieldName, const QVariant &value)
{
    return locate(fieldByName(fieldName), value);
}

bool MemTable::locate(const Field *f, const QVariant &value)
{
    checkActive();
    checkBrowseMode();
    if (!f || f->dataSet() != this)
        throw DbError::misuse(QStringLiteral("Field does not belong to this dataset"));
    if (rows_.empty())
        return false;
    QVariant converted;
    // A value is converted to the field's stored kind so it compares as the rows hold it; a
    // conversion that throws means no row can match.
    if (!isNullValue(value) && !f->holdsStoredKind(value)) {
        try {
            converted = f->coerce(value);
        } catch (const DbError &) {
            return false; // a value the field cannot hold matches no row
        }
    }
    const QVariant &wanted = isNullValue(value) || f->holdsStoredKind(value) ? value : converted;
    // The hash serves only the key field and non-NULL values.
    if (f->index() == keyField_ && !isNullValue(wanted)) {
        QString scratch;
        const QString &key = keyText(wanted, scratch);
        // A hash probe into a large table misses the cache; when lookups have been walking the
        // rows in order, the row after the last one found is checked first. It is the answer
        // only when it holds the key and no other row does, exactly as the hash would say.
        const int next = lastKeyRow_ + 1;
        if (keyWalk_ && next < static_cast<int>(rows_.size()) && !keyDupes_.contains(key)) {
            const QVariant &v = rows_[static_cast<size_t>(next)][static_cast<size_t>(keyField_)];
            QString rowScratch;
            if (!isNullValue(v) && keyText(v, rowScratch) == key) {
                lastKeyRow_ = next;
                moveTo(positionOf(next));
                return true;
            }
        }
        auto it = keyHash_.constFind(key);
        if (it == keyHash_.constEnd())
            return false;
        if (!keyDupes_.contains(key)) {
            // Walking is noted when the found row directly follows the previous find, enabling the
            // next-row check on the following call.
            keyWalk_ = it.value() == next;
            lastKeyRow_ = it.value();
            moveTo(positionOf(it.value()));
            return true;
        }
        // Several rows share the key: the first in the current order wins, as with a scan.
    }
    // The scan runs in the current view's order, so the first match by position wins; NULL matches
    // only NULL.
    const int n = recordCount();
    const auto column = static_cast<size_t>(f->index());
    for (int pos = 0; pos < n; ++pos) {
        const QVariant &v = rows_[static_cast<size_t>(physicalRow(pos))][column];
        if (isNullValue(v) == isNullValue(wanted) && (isNullValue(wanted) || sameValue(v, wanted))) {
            moveTo(pos);
            return true;
        }
    }
    return false;
}

// ---- editing -----------------------------------------------------------------------------

void MemTable::doOpen()
{
    // A closed table holds no rows; opening starts it empty with the defined fields.
    dropRows();
    // A key field beyond the fields defined now is turned off.
    if (keyField_ >= 0 && keyField_ >= fieldCount())
        keyField_ = -1;
}

void MemTable::doClose()
{
    dropRows();
}

void MemTable::beginNewRow(bool atCursor)
{
    // The buffer starts as all NULL. insertAt_ is used only without an index, since with one the
    // row's place follows from its values.
    editBuffer_.assign(static_cast<size_t>(fieldCount()), QVariant());
    insertAt_ = atCursor && !ordered_ && cur_ >= 0 ? cur_ : -1;
    modified_ = false;
    setState(dsInsert);
}

void MemTable::append()
{
    checkWritable();
    checkBrowseMode();
    beginNewRow(false);
}

void MemTable::insert()
{
    checkWritable();
    checkBrowseMode();
    beginNewRow(true);
}

void MemTable::edit()
{
    checkWritable();
    if (state() == dsEdit || state() == dsInsert)
        return;
    // Editing an empty table becomes an append.
    if (rows_.empty()) {
        append();
        return;
    }
    // Only the fields set get buffered: no copy of the row, no allocation per edited row.
    resetEditDirty();
    modified_ = false;
    setState(dsEdit);
}

void MemTable::cancel()
{
    // Nothing was written to rows_ yet, so leaving the state is enough to discard the buffer.
    if (state() != dsEdit && state() != dsInsert)
        return;
    insertAt_ = -1;
    modified_ = false;
    setState(dsBrowse);
}

void MemTable::post()
{
    checkWritable();
    if (state() == dsEdit)
        postEdit();
    else if (state() == dsInsert)
        postInsert();
    else
        throw DbError::misuse(QStringLiteral("Dataset not in edit or insert mode"));
}

void MemTable::postEdit()
{
    const int phys = physicalRow(cur_);
    const EditEffect effect = editEffect(phys);
    // The old key is unhashed before the row changes, because hashRemove finds the entry through
    // the row's current value.
    if (effect.keyChanged)
        hashRemove(phys);
    Row &row = rows_[static_cast<size_t>(phys)];
    for (int i : editDirtyList_)
        row[static_cast<size_t>(i)] = std::move(editBuffer_[static_cast<size_t>(i)]);
    if (effect.keyChanged)
        hashAdd(phys);
    modified_ = false;
    setState(dsBrowse);
    // With controls enabled the row moves to its sorted place now; otherwise it keeps its position
    // until controlsEnabled resorts.
    if (effect.orderChanged && !controlsDisabled()) {
        moveToIndexPlace(phys);
        return;
    }
    if (effect.orderChanged)
        sortPending_ = true;
    notifyRowsChanged(cur_, cur_);
}

MemTable::EditEffect MemTable::editEffect(int phys) const
{
    const Row &row = rows_[static_cast<size_t>(phys)];
    EditEffect effect;
    for (int i : editDirtyList_) {
        // Only the key field and the index fields matter to the hash and the order.
        const bool key = i == keyField_;
        const bool order = ordered_ && isIndexField(i);
        if (!key && !order)
            continue;
        const QVariant &was = row[static_cast<size_t>(i)];
        const QVariant &now = editBuffer_[static_cast<size_t>(i)];
        // Only a field whose value really changes counts; setting a field to the value it already
        // holds moves nothing.
        if (compareValues(was, now, false) == 0 && isNullValue(was) == isNullValue(now))
            continue;
        effect.keyChanged = effect.keyChanged || key;
        effect.orderChanged = effect.orderChanged || order;
    }
    return effect;
}

void MemTable::moveToIndexPlace(int phys)
{
    const int from = cur_;
    // With this row taken out, order_ is sorted again, which the binary search in insertInOrder
    // needs.
    order_.erase(order_.begin() + from);
    const int to = insertInOrder(phys);
    cur_ = to;
    if (from != to)
        notifyRowMoved(from, to);
    notifyRowsChanged(to, to);
}

int MemTable::insertInOrder(int phys)
{
    // Ties break by physical number, and a new row has the largest, so it lands after every row
    // with equal keys.
    const auto it =
        std::lower_bound(order_.begin(), order_.end(), phys, [this](int a, int b) { return indexLess(a, b); });
    const int pos = static_cast<int>(it - order_.begin());
    order_.insert(it, phys);
    posDirty_ = true;
    return pos;
}

void MemTable::postInsert()
{
    const int phys = storeNewRow();
    int pos = phys;
    if (ordered_ && controlsDisabled()) {
        // Sorted once at the outermost enableControls, never per row.
        pos = static_cast<int>(order_.size());
        order_.push_back(phys);
        // If pos_ is still valid, appending the position keeps it in step without a rebuild.
        if (!posDirty_)
            pos_.push_back(pos);
        sortPending_ = true;
    } else if (ordered_) {
        pos = insertInOrder(phys);
    }
    modified_ = false;
    setState(dsBrowse);
    const int old = cur_;
    cur_ = pos;
    // The cursor lands on the new row, which is neither before the first nor after the last.
    bof_ = eof_ = false;
    notifyRowsInserted(pos, pos);
    if (old != pos)
        notifyAfterScroll();
}

int MemTable::storeNewRow()
{
    int phys;
    if (insertAt_ >= 0 && !ordered_) {
        phys = insertAt_;
        // Later physical numbers in order_ and the hash are shifted before the row goes in, so
        // they still name the same rows.
        shiftPhysical(phys, 1);
        rows_.insert(rows_.begin() + phys, std::move(editBuffer_));
    } else {
        phys = static_cast<int>(rows_.size());
        rows_.push_back(std::move(editBuffer_));
    }
    editBuffer_ = Row();
    insertAt_ = -1;
    hashAdd(phys);
    return phys;
}

void MemTable::remove()
{
    checkWritable();
    // In insert mode the unsaved row is only discarded.
    if (state() == dsInsert) {
        cancel();
        return;
    }
    if (state() == dsEdit)
        cancel();
    if (rows_.empty())
        throw DbError::misuse(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const int pos = cur_;
    const int phys = physicalRow(pos);
    // The key is unhashed before the erase, while the row can still be read. The order_ entry is
    // removed by position, then every physical number above the row drops by one.
    hashRemove(phys);
    rows_.erase(rows_.begin() + phys);
    if (ordered_)
        order_.erase(order_.begin() + pos);
    shiftPhysical(phys + 1, -1);
    const int n = recordCount();
    // The cursor keeps its position or moves to the new last row: deleting position 4 of 5 rows
    // leaves cur_ at 3.
    cur_ = n == 0 ? -1 : std::min(pos, n - 1);
    bof_ = cur_ <= 0;
    eof_ = n == 0;
    notifyRowsRemoved(pos, pos);
    notifyAfterScroll();
}
