/*
 * Keeps codes and optional objects in two parallel lists indexed by the order of adding.
 * Descriptions go into a bound StringsRef, where each item's slot stores its code index. Every
 * item-based look-up goes through CodeIndexOfItem, which reads the slot and checks it against the
 * code list, so a reordered or edited list never yields a wrong code. GetObjectOfItemIndex is the
 * exception: it indexes the object list directly by code index. With no bound list, entries are
 * still recorded, but item look-ups return their defaults.
 */
#include "common/uCommStringsCodeEx.h"

#include "platform/core/NumberParse.h"
#include "platform/core/Strings.h"
#include "platform/ui/StringsRef.h"

#include <utility>

TCommStringsCodeEx::TCommStringsCodeEx(std::unique_ptr<StringsRef> aStrings, bool freeObjectOnDestroy)
    : freeObjectOnDestroy_(freeObjectOnDestroy), aStrings_(std::move(aStrings))
{
    // The call is qualified so that this class's Clear runs, not an override in a derived class.
    TCommStringsCodeEx::Clear();
}

TCommStringsCodeEx::~TCommStringsCodeEx()
{
    TCommStringsCodeEx::Clear();
}

void TCommStringsCodeEx::SetStrings(std::unique_ptr<StringsRef> aStrings)
{
    aStrings_ = std::move(aStrings);
}

void TCommStringsCodeEx::Clear()
{
    if (aStrings_)
        aStrings_->clear();
    // Codes go first, then objects; the bound list was already emptied, so no item slot can point
    // at a code that no longer exists.
    aCodeList_.clear();
    // Each object once: after the first delete every other entry of the same object reads
    // null, as does an object that was freed elsewhere.
    const QList<QPointer<QObject>> objects = std::exchange(aObjList_, {});
    // The member list is already empty when the deletes run, and a QPointer to an object deleted
    // earlier in the loop reads null, so delete is a no-op for it.
    if (freeObjectOnDestroy_) {
        for (const QPointer<QObject> &obj : objects)
            delete obj.data();
    }
}

void TCommStringsCodeEx::BeginUpdate()
{
    if (aStrings_)
        aStrings_->beginUpdate();
}

void TCommStringsCodeEx::EndUpdate()
{
    if (aStrings_)
        aStrings_->endUpdate();
}

int TCommStringsCodeEx::Add(const QString &sCode, const QString &sDesc, QObject *obj)
{
    // Code and object are appended together, so both lists share one index, the code index.
    aCodeList_.append(sCode);
    aObjList_.append(obj);
    const int codeIndex = static_cast<int>(aCodeList_.size()) - 1;
    // The description's slot gets the code index; the third Add stores slot 2. Without a bound
    // list the entry is still kept and -1 is returned.
    return aStrings_ ? aStrings_->add(sDesc, codeIndex) : -1;
}

int TCommStringsCodeEx::Add(int nCode, const QString &sDesc, QObject *obj)
{
    return Add(QString::number(nCode), sDesc, obj);
}

int TCommStringsCodeEx::Add(const TCommStringPairArray &aPairList)
{
    // An empty array leaves -1; each pair is added with no object.
    int result = -1;
    for (const RCommStringPair &pair : aPairList)
        result = Add(pair.Key, pair.Value, nullptr);
    return result;
}

bool TCommStringsCodeEx::IsValidDescItemIndex(int nIndex) const
{
    return aStrings_ && nIndex >= 0 && nIndex < aStrings_->count();
}

int TCommStringsCodeEx::CodeIndexOfItem(int nIndex) const
{
    if (!IsValidDescItemIndex(nIndex))
        return -1;
    const int codeIndex = aStrings_->slot(nIndex);
    // A slot that is not a valid code index, for instance one written by other code, reads as -1
    // rather than indexing out of range.
    return IsValidCodeItemIndex(codeIndex) ? codeIndex : -1;
}

int TCommStringsCodeEx::GetItemIndexOfCode(const QString &sCode, int nDefIndex) const
{
    // The loop walks in item order, so the first matching item wins even when several entries
    // share a code.
    for (int i = 0; aStrings_ && i < aStrings_->count(); ++i) {
        const int codeIndex = CodeIndexOfItem(i);
        if (codeIndex >= 0 && sameTextAZ(aCodeList_[codeIndex], sCode))
            return i;
    }
    return nDefIndex;
}

int TCommStringsCodeEx::GetItemIndexOfCode(int nCode, int nDefIndex) const
{
    return GetItemIndexOfCode(QString::number(nCode), nDefIndex);
}

int TCommStringsCodeEx::GetItemIndexOfDesc(const QString &sDesc, int nDefIndex) const
{
    for (int i = 0; aStrings_ && i < aStrings_->count(); ++i)
        if (sameTextAZ(aStrings_->text(i), sDesc))
            return i;
    return nDefIndex;
}

QString TCommStringsCodeEx::GetCodeOfItemIndex(int nIndex, const QString &sDefaultCode) const
{
    const int codeIndex = CodeIndexOfItem(nIndex);
    return codeIndex >= 0 ? aCodeList_[codeIndex] : sDefaultCode;
}

std::int32_t TCommStringsCodeEx::GetIntCodeOfItemIndex(int nIndex, std::int32_t nDefaultCode) const
{
    const int codeIndex = CodeIndexOfItem(nIndex);
    std::int32_t value = 0;
    // Both an item without a valid code and a code that is not a 32-bit number fall back to the
    // default.
    if (codeIndex < 0 || !delphiStrToInt32(aCodeList_[codeIndex], value))
        return nDefaultCode;
    return value;
}

QString TCommStringsCodeEx::GetCodeOfDesc(const QString &sDesc, const QString &sDefaultCode) const
{
    for (int i = 0; aStrings_ && i < aStrings_->count(); ++i) {
        const int codeIndex = CodeIndexOfItem(i);
        if (codeIndex >= 0 && sameTextAZ(aStrings_->text(i), sDesc))
            return aCodeList_[codeIndex];
    }
    return sDefaultCode;
}

QString TCommStringsCodeEx::GetDescOfItemIndex(int nIndex, const QString &sDefaultDesc) const
{
    return IsValidDescItemIndex(nIndex) ? aStrings_->text(nIndex) : sDefaultDesc;
}

QString TCommStringsCodeEx::GetDescOfCode(const QString &sCode, const QString &sDefaultDesc) const
{
    const int i = GetItemIndexOfCode(sCode, -1);
    // A non-negative index can only come from a match in a bound list, so aStrings_ is non-null
    // here.
    return i >= 0 ? aStrings_->text(i) : sDefaultDesc;
}

bool TCommStringsCodeEx::ChangeDescOfItemIndex(int nIndex, const QString &sNewDesc)
{
    if (!IsValidDescItemIndex(nIndex))
        return false;
    aStrings_->setText(nIndex, sNewDesc);
    return true;
}

bool TCommStringsCodeEx::ChangeDescOfCode(const QString &sCode, const QString &sNewDesc)
{
    // A missing code yields -1, which ChangeDescOfItemIndex rejects with false.
    return ChangeDescOfItemIndex(GetItemIndexOfCode(sCode, -1), sNewDesc);
}

QObject *TCommStringsCodeEx::GetObjectOfItemIndex(int nIdx) const
{
    // This indexes the object list directly by code index, without going through the item's slot;
    // an object freed elsewhere reads nullptr through its QPointer.
    return IsValidObjItemIndex(nIdx) ? aObjList_[nIdx].data() : nullptr;
}
