#pragma once

#include "common/uCommStringsCodeEx.h"

#include <QComboBox>
#include <QList>
#include <QObject>
#include <QPointer>

// A code list bound to a combo box: selected by index, code or name, with a stack of saved
// selections. Every selection goes through CommComponent->SetComboIndex, so the box sends no
// signal for it. The box keeps its items in the order of adding (no sorting) where array
// positions are taken as item indexes (AddComboBox).
//
// A QObject, so it can be told from a control where both are handled (kindOf). The box is held
// weakly: Qt may delete it first, after which the list reads as empty.
class TCommComboBoxEx : public QObject, public TCommStringsCodeEx
{
    Q_OBJECT
public:
    // Binds the box's items (emptying them).
    TCommComboBoxEx(QComboBox *_aCompo, bool freeObjectOnDestroy);
    ~TCommComboBoxEx() override;

    QComboBox *Control() const { return aCompo_.data(); }
    // Binds another box's items (not emptied).
    void SetControl(QComboBox *aCompo);
    int GetItemCount() const;
    int ItemCount() const { return GetItemCount(); }

    // Selects nIndex when it is a code index; else nothing, or for OrRaise an error.
    void SetItemIndex(int nIndex);
    void SetItemIndexOrRaise(int nIndex);
    // The box's index; -1 when nothing is selected. OrRaise raises unless it is a code index.
    int GetItemIndex() const;
    int GetItemIndexOrRaise() const;
    // Selects the item of the code (else nDefIndex); raises when that is no code index.
    void SetItemIndexByCode(const QString &sCode, int nDefIndex);
    void SetItemIndexByCode(int nCode, int nDefIndex);
    void SetItemIndexByName(const QString &sName, int nDefIndex);

    QString GetSelectedCode(const QString &sDefaultCode) const;
    std::int32_t GetSelectedIntCode(std::int32_t nDefaultCode) const;
    // The box's text; the default when it is empty.
    QString GetSelectedName(const QString &sDefaultName) const;
    bool IsSelectedName(const QString &sName) const;
    // With sAllDesc shown: the codes of every other item ("" for an item without a valid
    // code); else the selected item's code ("" for none). Empty codes are kept.
    void GetSelectedCodeList(TCommStringArray &arrSelectedCodes, const QString &sAllDesc) const;

    // Saved selections, last in first out.
    int SelectedQueueCount() const { return static_cast<int>(aSavedItemIndexCodeList_.size()); }
    int ClearSelectedQueue();
    // Saves (selected code, item index); -1 and nothing saved when nothing is selected.
    int PushSelectedQueue();
    QString PopSelectedCodeQueue(const QString &sIfEmpty);
    QString PeepSelectedCodeQueue(const QString &sIfEmpty) const;
    int PopSelectedIndexQueue();
    int PeepSelectedIndexQueue() const;

    // No range check of its own.
    void SetComboIndex(int itemIndex);
    void SetComboIndex(const QString &itemCode, int nDefIndex);

    // Fills the list from the pairs and selects the pair whose key is sDefaultKey (not empty),
    // else whose value is sDefaultValue (not empty); the last match wins. Returns its position,
    // -1 without a match (item 0 is then selected, when there is one).
    int AddComboBox(const TCommStringPairArray &aItemArray, const QString &sDefaultKey, const QString &sDefaultValue);
    // Each string is code and description.
    int AddComboBox(const TCommStringArray &aItemArray, const QString &sDefaultKey, const QString &sDefaultValue);

private:
    QPointer<QComboBox> aCompo_;
    QList<RCommStringInteger> aSavedItemIndexCodeList_;
};
