#pragma once

#include "common/uCommDefines.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

class StringsRef;

// A list of entries, each a code, a description and an optional object, whose descriptions live
// in a string list that belongs to someone else (usually a control's items). The codes and
// objects are kept here in the order of adding (the code index); each description carries its
// code index in its item's slot, so every look-up by item goes item -> slot -> code and stays
// right when the list reorders its items.
//
// Codes, descriptions and names compare by folding A-Z only; the first match in the bound
// list's order wins.
//
// With freeObjectOnDestroy the list owns its objects: clearing and destroying free each distinct
// object once (an object added twice is not freed twice; one freed elsewhere is skipped).
class TCommStringsCodeEx
{
public:
    // Binds the list and empties it.
    TCommStringsCodeEx(std::unique_ptr<StringsRef> aStrings, bool freeObjectOnDestroy);
    virtual ~TCommStringsCodeEx();
    TCommStringsCodeEx(const TCommStringsCodeEx &) = delete;
    TCommStringsCodeEx &operator=(const TCommStringsCodeEx &) = delete;

    StringsRef *Strings() const { return aStrings_.get(); }
    void SetStrings(std::unique_ptr<StringsRef> aStrings);

    // Empties the bound list and the codes, and frees the owned objects.
    virtual void Clear();
    void BeginUpdate();
    void EndUpdate();

    // Appends an entry; the index the bound list gave its description.
    int Add(const QString &sCode, const QString &sDesc, QObject *obj = nullptr);
    int Add(int nCode, const QString &sDesc, QObject *obj = nullptr);
    // Add(Key, Value) for each pair; the last result, -1 for none.
    int Add(const TCommStringPairArray &aPairList);

    int GetItemIndexOfCode(const QString &sCode, int nDefIndex) const;
    int GetItemIndexOfCode(int nCode, int nDefIndex) const;
    int GetItemIndexOfDesc(const QString &sDesc, int nDefIndex) const;
    QString GetCodeOfItemIndex(int nIndex, const QString &sDefaultCode) const;
    // The code read as a 32-bit integer: leading blanks, a sign, decimal, or hexadecimal after
    // "$" or "0x"; the default when the code is no such number or the index not valid.
    std::int32_t GetIntCodeOfItemIndex(int nIndex, std::int32_t nDefaultCode) const;
    QString GetCodeOfDesc(const QString &sDesc, const QString &sDefaultCode) const;
    QString GetDescOfItemIndex(int nIndex, const QString &sDefaultDesc) const;
    QString GetDescOfCode(const QString &sCode, const QString &sDefaultDesc) const;
    bool ChangeDescOfItemIndex(int nIndex, const QString &sNewDesc);
    bool ChangeDescOfCode(const QString &sCode, const QString &sNewDesc);
    // By code index (the order of adding), not by item; nullptr outside.
    QObject *GetObjectOfItemIndex(int nIdx) const;

    bool IsValidCodeItemIndex(int nIndex) const { return nIndex >= 0 && nIndex < aCodeList_.size(); }
    bool IsValidObjItemIndex(int nIndex) const { return nIndex >= 0 && nIndex < aObjList_.size(); }
    bool IsValidDescItemIndex(int nIndex) const;

    // Number of entries added since the last Clear.
    int CodeCount() const { return static_cast<int>(aCodeList_.size()); }

protected:
    // The code index in item nIndex's slot; -1 when the item or its slot is not valid.
    int CodeIndexOfItem(int nIndex) const;

private:
    bool freeObjectOnDestroy_;
    std::unique_ptr<StringsRef> aStrings_;
    TCommStringArray aCodeList_;
    QList<QPointer<QObject>> aObjList_;
};
