/*
 * Binds a code list to a check-list box and sets or reads its check marks by item index, code or
 * description. The base code list fills the box through a ListWidgetStrings view and supplies the
 * code and description lookups. This class turns those lookups into marks. After Add, every mark
 * goes through mark, which needs a live box and hands the work to
 * CommComponent->SetCheckListIndex. Reads go to the box through the weak pointer, so they give 0
 * or false once the box is gone. Index checks use the base's IsValidCodeItemIndex, not the box's
 * own count.
 */
#include "common/uCommCheckListBoxEx.h"

#include "common/uCommComponent.h"
#include "platform/core/Exception.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/StringsRef.h"

// The base receives a strings view over the box. The raw box pointer is also kept here so that
// counts and marks can be read from the box directly.
TCommCheckListBoxEx::TCommCheckListBoxEx(CheckListBox *_aCompo, bool freeObjectOnDestroy)
    : TCommStringsCodeEx(std::make_unique<ListWidgetStrings>(_aCompo), freeObjectOnDestroy), aCompo_(_aCompo)
{}

void TCommCheckListBoxEx::SetControl(CheckListBox *aCompo)
{
    // Both the weak pointer and the base's strings view are replaced, so later lookups and marks
    // refer to the new box.
    aCompo_ = aCompo;
    SetStrings(std::make_unique<ListWidgetStrings>(aCompo));
}

int TCommCheckListBoxEx::GetItemCount() const
{
    return aCompo_ ? aCompo_->count() : 0;
}

int TCommCheckListBoxEx::GetCheckedCount() const
{
    return aCompo_ ? aCompo_->checkedCount() : 0;
}

void TCommCheckListBoxEx::Clear()
{
    // Empties the base list first, then the box itself when it still exists.
    TCommStringsCodeEx::Clear();
    if (aCompo_)
        aCompo_->clear();
}

int TCommCheckListBoxEx::Add(const QString &sCode, const QString &sDesc, bool _checked, QObject *obj)
{
    const int i = TCommStringsCodeEx::Add(sCode, sDesc, obj);
    // A negative result from the base Add, or one not below the box's count (0 once the box is
    // gone), skips the mark but is still returned. The mark is set straight on the box rather than
    // through mark.
    if (i >= 0 && i < GetItemCount())
        aCompo_->setChecked(i, _checked);
    return i;
}

int TCommCheckListBoxEx::Add(int nCode, const QString &sDesc, bool _checked, QObject *obj)
{
    // QString::number turns 42 into "42", so numeric codes are stored as their decimal text.
    return Add(QString::number(nCode), sDesc, _checked, obj);
}

void TCommCheckListBoxEx::mark(int nIndex, bool _checked)
{
    // Nothing happens once the box is gone. SetCheckListIndex also ignores an index outside the
    // box and a mark that already matches.
    if (aCompo_)
        CommComponent->SetCheckListIndex(aCompo_, nIndex, _checked);
}

void TCommCheckListBoxEx::SetCheck(bool _checked)
{
    // Loops over the code count rather than the box count; any index past the box's items is
    // dropped inside SetCheckListIndex.
    for (int i = 0; i < CodeCount(); ++i)
        mark(i, _checked);
}

void TCommCheckListBoxEx::SetItemCheck(int nIndex, bool _checked)
{
    // An invalid index is silently ignored here, while SetItemCheckOrRaise throws for it.
    if (IsValidCodeItemIndex(nIndex))
        mark(nIndex, _checked);
}

void TCommCheckListBoxEx::SetItemCheckOrRaise(int nIndex, bool _checked)
{
    if (!IsValidCodeItemIndex(nIndex))
        throw Exception(
            QStringLiteral("TCommCheckListBoxEx.SetItemCheckOrRaise: Index '%1' is invalid index in CodeList.")
                .arg(nIndex));
    mark(nIndex, _checked);
}

bool TCommCheckListBoxEx::GetItemChecked(int nIndex) const
{
    // Short-circuits, so an index outside the code list or a missing box gives false before the
    // box is asked.
    return IsValidCodeItemIndex(nIndex) && aCompo_ && aCompo_->checked(nIndex);
}

bool TCommCheckListBoxEx::GetItemCheckedOrRaise(int nIndex) const
{
    if (!IsValidCodeItemIndex(nIndex))
        throw Exception(
            QStringLiteral("TCommCheckListBoxEx.GetItemCheckedOrRaise: Invalid index '%1' in CodeList.").arg(nIndex));
    // Once the index passes the check, this still returns false when the box is gone.
    return GetItemChecked(nIndex);
}

int TCommCheckListBoxEx::SetCheckByCodeList(const TCommStringArray &aCodeList, bool _checked)
{
    int marked = 0;
    for (const QString &code : aCodeList) {
        // Uses -1 as the fallback so that an unknown code is skipped rather than marked.
        const int i = GetItemIndexOfCode(code, -1);
        if (IsValidCodeItemIndex(i)) {
            mark(i, _checked);
            // Counts every code found, duplicates and already-set marks included: the list ["A",
            // "A"] with A known returns 2.
            ++marked;
        }
    }
    return marked;
}

void TCommCheckListBoxEx::SetItemCheckByCode(const QString &sCode, bool _checked)
{
    const int i = GetItemIndexOfCode(sCode, -1);
    if (!IsValidCodeItemIndex(i))
        throw Exception(QStringLiteral("TCommCheckListBoxEx.SetItemCheckByCode: Code '") + sCode
                        + QStringLiteral("' is not in CodeList."));
    mark(i, _checked);
}

void TCommCheckListBoxEx::SetItemCheckByCode(int nCode, bool _checked)
{
    SetItemCheckByCode(QString::number(nCode), _checked);
}

bool TCommCheckListBoxEx::GetItemCheckedByCode(const QString &sCode) const
{
    const int i = GetItemIndexOfCode(sCode, -1);
    if (!IsValidCodeItemIndex(i))
        throw Exception(QStringLiteral("TCommCheckListBoxEx.GetItemCheckedByCode: Code '") + sCode
                        + QStringLiteral("' is not in CodeList."));
    return GetItemChecked(i);
}

bool TCommCheckListBoxEx::GetItemCheckedByCode(int nCode) const
{
    return GetItemCheckedByCode(QString::number(nCode));
}

void TCommCheckListBoxEx::SetItemCheckByName(const QString &sName, bool _checked)
{
    // Looks up the item by its description rather than by its code.
    const int i = GetItemIndexOfDesc(sName, -1);
    if (!IsValidCodeItemIndex(i))
        throw Exception(QStringLiteral("TCommCheckListBoxEx.SetItemCheckByName: Name '") + sName
                        + QStringLiteral("' is not in NameList."));
    mark(i, _checked);
}

bool TCommCheckListBoxEx::GetItemCheckedByName(const QString &sName) const
{
    const int i = GetItemIndexOfDesc(sName, -1);
    if (!IsValidCodeItemIndex(i))
        throw Exception(QStringLiteral("TCommCheckListBoxEx.GetItemCheckedByName: Name '") + sName
                        + QStringLiteral("' is not in NameList."));
    return GetItemChecked(i);
}

void TCommCheckListBoxEx::GetSelectedCodeList(TCommStringArray &arrSelectedCodes) const
{
    arrSelectedCodes.clear();
    // GetItemCount is 0 without a box, so aCompo_ is only dereferenced while it exists. Items
    // whose code lookup gives "" are skipped.
    for (int i = 0; i < GetItemCount(); ++i) {
        const QString code = GetCodeOfItemIndex(i, QString());
        if (aCompo_->checked(i) && !code.isEmpty())
            arrSelectedCodes.append(code);
    }
}

void TCommCheckListBoxEx::GetSelectedCodeList(TCommStringPairArray &arrSelectedCodes) const
{
    arrSelectedCodes.clear();
    for (int i = 0; i < GetItemCount(); ++i) {
        const QString code = GetCodeOfItemIndex(i, QString());
        if (aCompo_->checked(i) && !code.isEmpty())
            arrSelectedCodes.append({code, GetDescOfItemIndex(i, QString())});
    }
}

void TCommCheckListBoxEx::SetSelectedCodeList(const TCommStringArray &arrSelectedCodes)
{
    // Only sets marks to true; items already checked stay checked.
    SetCheckByCodeList(arrSelectedCodes, true);
}
