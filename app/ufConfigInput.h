#pragma once

#include "app/uConfig.h"
#include "common/uCommFormCommon.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlQuery.h"

#include <QDialog>
#include <memory>

class TCommComboBoxEx;
class TCommDBGridHandler;
struct DbGridCell;

namespace Ui {
class TfConfigInput;
}

// The preferences dialog: the goods-code kind the stock table shows and the list of branches
// of the settings file, with a connection test per branch. Edits work on a copy of the list;
// OK writes everything (the code kind, BRANCHCOUNT and every branch section), Cancel and the
// window's frame discard it. OK is enabled by every change and is the dialog's "changed" flag.
//
// Made and shown modally by Launch; tests may make one directly and show it.
class TfConfigInput : public QDialog
{
    Q_OBJECT

public:
    explicit TfConfigInput(QWidget *parent = nullptr);
    ~TfConfigInput() override;

    // Shows the dialog modally over the open modal dialog (the stock form), else over the main
    // window; true only when it ended through OK.
    static bool Launch();

    const RCommFormStat &formStat() const { return aFormStat_; }
    const RBRANCHINFOLIST &branchList() const { return aBranchList_; }
    MemTable &memReport() { return memReport_; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void btnOKClick();
    void btnCancelClick();
    void cboGoodsCodeChange();
    void memReportAfterScroll();
    void btnListUpClick();
    void btnListDownClick();
    void btnBranchSaveClick();
    void btnBranchAddClick();
    void btnBranchDeleteClick();
    void btnBranchCheckDBConnClick();
    void dgListDrawColumnCell(const DbGridCell &cell);

    bool ValidateBranchInput();
    void RefreshBranchEdits();
    void ListToGrid(const RBRANCHINFOLIST &list, int idx);
    void SetGridRowFields(const RBRANCHINFO &branch);
    bool LoadConfig();
    // False (nothing written) when the form is not ready: its settings were never loaded.
    bool SaveConfig();

    // The current row of the list; -1 when there is none.
    int currentRow() const;
    RBRANCHINFO branchFromEdits() const;
    void moveBranch(int offset);
    void markChanged();
    bool comboKey(int key);

    std::unique_ptr<Ui::TfConfigInput> ui_;
    RCommFormStat aFormStat_;
    RBRANCHINFOLIST aBranchList_;
    MemTable memReport_;
    SqlQuery QRRD_;
    bool splitterPlaced_ = false;
    // Declared last, the code list first: both go while the controls they work on still exist.
    std::unique_ptr<TCommDBGridHandler> aGridHandler_;
    std::unique_ptr<TCommComboBoxEx> cboGoodsCodeEx_;
};
