#pragma once

#include "common/uCommStringsCodeEx.h"

#include <QPointer>

class CheckListBox;

// A code list bound to a check-list box: check marks set and read by index, code or name. Marks
// are set through CommComponent->SetCheckListIndex (only a mark that differs changes, and the
// box sends no signal), except in Add, which marks the new item directly. Range checks go by
// the number of codes. The box is held weakly: Qt may delete it first.
class TCommCheckListBoxEx : public TCommStringsCodeEx
{
public:
    // Binds the box's items (emptying them).
    TCommCheckListBoxEx(CheckListBox *_aCompo, bool freeObjectOnDestroy);

    CheckListBox *Control() const { return aCompo_.data(); }
    // Binds another box's items (not emptied).
    void SetControl(CheckListBox *aCompo);
    int GetItemCount() const;
    int Count() const { return GetItemCount(); }
    int GetCheckedCount() const;

    void Clear() override;
    using TCommStringsCodeEx::Add;
    // The base Add, then the new item's mark; the item index.
    int Add(const QString &sCode, const QString &sDesc, bool _checked, QObject *obj = nullptr);
    int Add(int nCode, const QString &sDesc, bool _checked, QObject *obj = nullptr);

    // Items 0 .. codes - 1.
    void SetCheck(bool _checked);
    void SetItemCheck(int nIndex, bool _checked);
    void SetItemCheckOrRaise(int nIndex, bool _checked);
    bool GetItemChecked(int nIndex) const;
    bool GetItemCheckedOrRaise(int nIndex) const;
    // Marks the items of the known codes; the number marked.
    int SetCheckByCodeList(const TCommStringArray &aCodeList, bool _checked);
    // By code or name; an unknown one raises.
    void SetItemCheckByCode(const QString &sCode, bool _checked);
    void SetItemCheckByCode(int nCode, bool _checked);
    bool GetItemCheckedByCode(const QString &sCode) const;
    bool GetItemCheckedByCode(int nCode) const;
    void SetItemCheckByName(const QString &sName, bool _checked);
    bool GetItemCheckedByName(const QString &sName) const;
    bool IsCheckedCode(const QString &sCode) const { return GetItemCheckedByCode(sCode); }
    bool IsCheckedName(const QString &sName) const { return GetItemCheckedByName(sName); }
    // The codes (and item texts) of the checked items, in list order; empty codes left out.
    void GetSelectedCodeList(TCommStringArray &arrSelectedCodes) const;
    void GetSelectedCodeList(TCommStringPairArray &arrSelectedCodes) const;
    // Checks the item of each code; unknown codes are skipped, other marks stay.
    void SetSelectedCodeList(const TCommStringArray &arrSelectedCodes);

private:
    void mark(int nIndex, bool _checked);

    QPointer<CheckListBox> aCompo_;
};
