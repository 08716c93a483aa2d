#pragma once

#include "app/uConfig.h"
#include "common/uCommFormCommon.h"
#include "platform/db/MemTable.h"
#include "platform/db/SqlQuery.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

class DataSet;
class StartUp;
class TCommDBGridHandler;
class TCommExcelWriter;

namespace Ui {
class TfGoodsStockList;
}

// The goods stock table: GO (or F10) connects to every branch in use, one after another,
// reads the current stock per goods item there and merges it into one table in memory with a
// row per goods code, a column per branch and a "Sum" column. A branch that fails costs one
// message box; the others still fill their columns. Nothing is queried until GO.
//
// Made and shown modally by Launch; tests may make one directly and show it.
class TfGoodsStockList : public QDialog
{
    Q_OBJECT

public:
    // Number of value columns ("CURR1".."CURR20"): with n branches in use, branch i owns
    // CURR(i+1) and the sum lives in CURR(n+1), so 19 branches is the most with a sum.
    static constexpr int kValueColumns = 20;

    // sBarcode and sGoodsNo: the codes the command line handed over; one of them becomes the
    // search text on show, by the settings' goods-code kind.
    explicit TfGoodsStockList(QWidget *parent = nullptr, const QString &sBarcode = QString(),
                              const QString &sGoodsNo = QString());
    ~TfGoodsStockList() override;

    // Shows the form modally over the main window and returns whether it ended with OK. The
    // form has no OK action, so this is always false.
    static bool Launch(const QString &sBarcode, const QString &sGoodsNo);

    // True when the two lists of branches in use fill the same columns from the same
    // databases: same count and order, and per branch the same name, host and file.
    static bool SameBranchesInUse(const RBRANCHINFOLIST &a, const RBRANCHINFOLIST &b);

    // "CURR" + (i + 1) for 0 <= i < kValueColumns, else "".
    static QString BranchFieldName(int i);

    // The stock statement for one branch. goodsCode "m" (exactly) selects the managed goods
    // number as the code column, anything else the barcode. searchText is trimmed; when not
    // empty it narrows code and name by LIKE '%text%' ("%" and "_" stay wildcards, quotes are
    // doubled). Ends in one blank; the data module adds the ";".
    static QString BuildStockStatement(const QString &goodsCode, const QString &searchText);

    // Merges one branch's result rows (fields CODE, NAME, STOCKQTY, from the first row on, in
    // their order) into `report` (fields CODE, NAME and the two value fields), looking codes
    // up through the report's hash on CODE (made its key field when it is not). The quantity
    // is rounded half to even to a whole number (NULL = 0). A new code gets a row with its
    // name and the quantity in branchField and sumField, also when it is 0; a known code adds
    // a quantity other than 0 to both (an empty cell counts as 0) and keeps its first name.
    // Codes compare exactly as returned. Field pointers are resolved once per call.
    // Whole or not at all: a quantity that does not convert (beyond 64 bits, not a number)
    // raises with the report as it was. A sort index current on the report orders the rows
    // once, at the end.
    static void MergeBranchResult(MemTable &report, DataSet &result, const QString &branchField,
                                  const QString &sumField);

    MemTable &memReport() { return memReport_; }
    const RBRANCHINFOLIST &branchList() const { return aBranchList_; }
    const RCommFormStat &formStat() const { return aFormStat_; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void btnGOClick();
    void btnCloseClick();
    void btnPreferenceClick();
    void btnToPrinterClick();
    void btnToExcelClick();

    void SetupBranchColumns(const RBRANCHINFOLIST &branches);
    QString SumFieldName() const;
    void QueryAllBranches();
    void QueryBranch(int i);
    static QString GoodsCodeKind();

    std::unique_ptr<Ui::TfGoodsStockList> ui_;
    QString IParam_Barcode_;
    QString IParam_GoodsNo_;
    RCommFormStat aFormStat_;
    RBRANCHINFOLIST aBranchList_;
    MemTable memReport_;
    SqlQuery QRRD_;
    // Declared last: it goes first, while the grid and the table it works on still exist.
    std::unique_ptr<TCommDBGridHandler> aGridHandler_;
};

// The spreadsheet writer this unit keeps for the whole run: no file name, shown, no book held.
// Nothing uses it; the Excel button makes a writer per click.
extern TCommExcelWriter *ExcelWriter;

// Makes ExcelWriter (ninth global, after ConfigIni); raises "TfGoodsStockList.Initialization:
// Cannot create TCommExcelWriter instance." when it cannot. `make` stands in for the
// constructor (tests inject a failing one).
void startUpExcelWriter(StartUp &startUp);
void startUpExcelWriter(StartUp &startUp, const std::function<TCommExcelWriter *()> &make);
