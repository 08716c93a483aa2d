/*
 * Binds a code list to a combo box. The base fills the box through a ComboBoxStrings view and
 * supplies code and description lookups, and this class turns those into selections. Every
 * selection goes through SetComboIndex, which forwards to CommComponent while the box exists.
 * Reads go to the box through the weak pointer and fall back to -1, empty text or the caller's
 * default once it is gone. A list of (code, index) pairs serves as a stack of saved selections:
 * Push appends to its end, Pop takes from the end, and Peep reads the end without removing it.
 */
#include "common/uCommComboBoxEx.h"

#include "common/uCommComponent.h"
#include "platform/core/Exception.h"
#include "platform/core/Strings.h"
#include "platform/ui/StringsRef.h"

TCommComboBoxEx::TCommComboBoxEx(QComboBox *_aCompo, bool freeObjectOnDestroy)
    : TCommStringsCodeEx(std::make_unique<ComboBoxStrings>(_aCompo), freeObjectOnDestroy), aCompo_(_aCompo)
{}

TCommComboBoxEx::~TCommComboBoxEx() = default;

// Both the weak pointer and the base's strings view are replaced, so later lookups and selections
// refer to the new box.
void TCommComboBoxEx::SetControl(QComboBox *aCompo)
{
    aCompo_ = aCompo;
    SetStrings(std::make_unique<ComboBoxStrings>(aCompo));
}

int TCommComboBoxEx::GetItemCount() const
{
    return aCompo_ ? aCompo_->count() : 0;
}

void TCommComboBoxEx::SetItemIndex(int nIndex)
{
    // An invalid index is silently ignored here, while SetItemIndexOrRaise throws for it.
    if (IsValidCodeItemIndex(nIndex))
        SetComboIndex(nIndex);
}

void TCommComboBoxEx::SetItemIndexOrRaise(int nIndex)
{
    if (!IsValidCodeItemIndex(nIndex))
        throw Exception(
            QStringLiteral("TCommComboBoxEx.SetItemIndexOrRaise: Index '%1' is invalid index in ComboCodeList.")
                .arg(nIndex));
    SetComboIndex(nIndex);
}

int TCommComboBoxEx::GetItemIndex() const
{
    // Gives -1 when the box is gone, the same value QComboBox gives when nothing is selected.
    return aCompo_ ? aCompo_->currentIndex() : -1;
}

int TCommComboBoxEx::GetItemIndexOrRaise() const
{
    const int i = GetItemIndex();
    if (!IsValidCodeItemIndex(i))
        throw Exception(
            QStringLiteral("TCommComboBoxEx.GetItemIndexOrRaise: Invalid index '%1' in ComboCodeList.").arg(i));
    return i;
}

void TCommComboBoxEx::SetItemIndexByCode(const QString &sCode, int nDefIndex)
{
    // nDefIndex is the fallback when the code is not found, and the call raises only when that
    // fallback is not a code index either. For a missing code "X", nDefIndex 0 selects item 0 of a
    // non-empty list, while -1 raises.
    const int i = GetItemIndexOfCode(sCode, nDefIndex);
    if (!IsValidCodeItemIndex(i))
        throw Exception(QStringLiteral("TCommComboBoxEx.SetItemIndexByCode: Code '") + sCode
                        + QStringLiteral("' is not in ComboCodeList."));
    SetComboIndex(i);
}

void TCommComboBoxEx::SetItemIndexByCode(int nCode, int nDefIndex)
{
    SetItemIndexByCode(QString::number(nCode), nDefIndex);
}

void TCommComboBoxEx::SetItemIndexByName(const QString &sName, int nDefIndex)
{
    const int i = GetItemIndexOfDesc(sName, nDefIndex);
    if (!IsValidCodeItemIndex(i))
        throw Exception(QStringLiteral("TCommComboBoxEx.SetItemIndexByName: Name '") + sName
                        + QStringLiteral("' is not in ComboList."));
    SetComboIndex(i);
}

QString TCommComboBoxEx::GetSelectedCode(const QString &sDefaultCode) const
{
    // The selected index, -1 when there is none, is passed to the base lookup together with the
    // caller's default.
    return GetCodeOfItemIndex(GetItemIndex(), sDefaultCode);
}

std::int32_t TCommComboBoxEx::GetSelectedIntCode(std::int32_t nDefaultCode) const
{
    return GetIntCodeOfItemIndex(GetItemIndex(), nDefaultCode);
}

QString TCommComboBoxEx::GetSelectedName(const QString &sDefaultName) const
{
    const QString text = aCompo_ ? aCompo_->currentText() : QString();
    // An item whose text is empty also gives the default.
    return text.isEmpty() ? sDefaultName : text;
}

bool TCommComboBoxEx::IsSelectedName(const QString &sName) const
{
    // Once the box is gone, the comparison is made against an empty string.
    return sameTextAZ(aCompo_ ? aCompo_->currentText() : QString(), sName);
}

void TCommComboBoxEx::GetSelectedCodeList(TCommStringArray &arrSelectedCodes, const QString &sAllDesc) const
{
    arrSelectedCodes.clear();
    if (!IsSelectedName(sAllDesc)) {
        arrSelectedCodes.append(GetSelectedCode(QString()));
        return;
    }
    // Every item whose description matches sAllDesc is skipped, including duplicates. For items
    // "All", "A" (code 1) and "B" (code 2), with "All" shown, the result is ["1", "2"].
    for (int i = 0; i < GetItemCount(); ++i)
        if (!sameTextAZ(GetDescOfItemIndex(i, QString()), sAllDesc))
            arrSelectedCodes.append(GetCodeOfItemIndex(i, QString()));
}

int TCommComboBoxEx::ClearSelectedQueue()
{
    // Returns the number of saved entries before they were cleared.
    const int n = SelectedQueueCount();
    aSavedItemIndexCodeList_.clear();
    return n;
}

int TCommComboBoxEx::PushSelectedQueue()
{
    const int i = GetItemIndex();
    if (i < 0)
        return -1;
    aSavedItemIndexCodeList_.append({GetSelectedCode(QString()), i});
    // Returns the new entry's position, 0 for the first push.
    return SelectedQueueCount() - 1;
}

QString TCommComboBoxEx::PopSelectedCodeQueue(const QString &sIfEmpty)
{
    // takeLast removes the entry; the Peep methods only read it.
    return aSavedItemIndexCodeList_.isEmpty() ? sIfEmpty : aSavedItemIndexCodeList_.takeLast().Key;
}

QString TCommComboBoxEx::PeepSelectedCodeQueue(const QString &sIfEmpty) const
{
    return aSavedItemIndexCodeList_.isEmpty() ? sIfEmpty : aSavedItemIndexCodeList_.last().Key;
}

int TCommComboBoxEx::PopSelectedIndexQueue()
{
    return aSavedItemIndexCodeList_.isEmpty() ? -1 : aSavedItemIndexCodeList_.takeLast().Value;
}

int TCommComboBoxEx::PeepSelectedIndexQueue() const
{
    return aSavedItemIndexCodeList_.isEmpty() ? -1 : aSavedItemIndexCodeList_.last().Value;
}

void TCommComboBoxEx::SetComboIndex(int itemIndex)
{
    if (aCompo_)
        CommComponent->SetComboIndex(aCompo_, itemIndex);
}

void TCommComboBoxEx::SetComboIndex(const QString &itemCode, int nDefIndex)
{
    // Goes through SetItemIndexByCode, so an unknown code without a valid fallback raises.
    SetItemIndexByCode(itemCode, nDefIndex);
}

int TCommComboBoxEx::AddComboBox(const TCommStringPairArray &aItemArray, const QString &sDefaultKey,
                                 const QString &sDefaultValue)
{
    // The clearing and the adds run between BeginUpdate and EndUpdate.
    BeginUpdate();
    Clear();
    int result = -1;
    for (int p = 0; p < aItemArray.size(); ++p) {
        const RCommStringPair &pair = aItemArray[p];
        // Items are added through the base Add with no object, so each code stays paired with its
        // box item.
        Add(pair.Key, pair.Value, nullptr);
        // The key is tested before the value for each pair, and a later match overrides an earlier
        // one. For pairs (1,"a"), (2,"b"), (3,"a") with default value "a", the result is 2.
        if (!sDefaultKey.isEmpty() && sameTextAZ(sDefaultKey, pair.Key))
            result = p;
        else if (!sDefaultValue.isEmpty() && sameTextAZ(sDefaultValue, pair.Value))
            result = p;
    }
    if (result >= 0)
        SetComboIndex(result);
    else if (!aItemArray.isEmpty())
        SetComboIndex(0);
    EndUpdate();
    return result;
}

int TCommComboBoxEx::AddComboBox(const TCommStringArray &aItemArray, const QString &sDefaultKey,
                                 const QString &sDefaultValue)
{
    TCommStringPairArray pairs;
    // Each string is used as both the code and the description.
    for (const QString &item : aItemArray)
        pairs.append({item, item});
    return AddComboBox(pairs, sDefaultKey, sDefaultValue);
}
