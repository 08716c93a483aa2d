#include "app/ufGoodsStockList.h"

#include "app/AppFonts.h"
#include "app/uDMTemp.h"
#include "app/ufConfigInput.h"
#include "common/uCommLogger.h"
#include "data/uCommDB.h"
#include "data/uCommDBGridHandler.h"
#include "data/uCommExcelWriter.h"
#include "data/ufCommPrintSetting.h"
#include "platform/core/Exception.h"
#include "platform/core/StartUp.h"
#include "platform/core/Strings.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/WaitCursor.h"
#include "ui_ufGoodsStockList.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

// Resources of a static library join the program only when asked for by name (outside any
// namespace: the macro declares the loaders).
static void initStockResources()
{
    Q_INIT_RESOURCE(stockresources);
    Q_INIT_RESOURCE(appresources);
}

TCommExcelWriter *ExcelWriter = nullptr;

namespace {

const QString kCodeField = QStringLiteral("CODE");
const QString kNameField = QStringLiteral("NAME");
const QString kQtyField = QStringLiteral("STOCKQTY");
// Thousands separators, up to four decimals, no forced digit: 0 shows as an empty cell.
const QString kValueFormat = QStringLiteral("#,###.####");

// Value columns are wide enough for a branch name in the title font.
constexpr int kValueColumnWidth = 136;
constexpr int kTitleFontPixels = 13;

// Merges one branch's result into the report whole or not at all. Rows of codes the report
// has are added to in one pass over the result, as it is read and converted, each cell's value
// before noted; rows of new codes are appended only after the whole result was read. A row that
// cannot be read (a quantity beyond 64 bits, say) puts the noted cells back, so the report is as
// it was, and goes on to the caller. The report's controls must be disabled.
class BranchMerge
{
public:
    BranchMerge(MemTable &report, DataSet &result, const QString &branchField, const QString &sumField)
        : report_(report), result_(result), code_(report.fieldByName(kCodeField)),
          name_(report.fieldByName(kNameField)), branch_(report.fieldByName(branchField)),
          sum_(report.fieldByName(sumField)), rowCode_(result.fieldByName(kCodeField)),
          rowQty_(result.fieldByName(kQtyField)), rowName_(result.fieldByName(kNameField))
    {}

    void run()
    {
        try {
            addToKnownCodes();
        } catch (...) {
            putCellsBack();
            throw;
        }
        appendNewCodes();
    }

private:
    // A report row's two cells as they were before the branch added to them.
    struct CellsBefore
    {
        int recNo;
        bool branchNull;
        bool sumNull;
        double branch;
        double sum;
    };

    // A result row whose code the report did not have.
    struct NewCode
    {
        int resultRow;
        double qty;
    };

    void addToKnownCodes()
    {
        before_.reserve(static_cast<std::size_t>(result_.recordCount()));
        for (result_.first(); !result_.eof(); result_.next()) {
            const QString codeValue = rowCode_->asString();
            // Halves go to the even neighbour; NULL reads as 0.
            const double qty = static_cast<double>(rowQty_->asLargeInt());
            if (!report_.locate(code_, codeValue)) {
                newCodes_.push_back({result_.recNo() - 1, qty});
            } else if (qty != 0) {
                const double branch = branch_->asFloat();
                const double sum = sum_->asFloat();
                before_.push_back({report_.recNo(), branch_->isNull(), sum_->isNull(), branch, sum});
                addTo(branch, sum, qty);
            }
        }
    }

    void addTo(double branch, double sum, double qty)
    {
        report_.edit();
        branch_->setAsFloat(branch + qty);
        sum_->setAsFloat(sum + qty);
        report_.post();
    }

    // Latest first: a code that came twice gets its first value back last.
    void putCellsBack()
    {
        for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
            report_.setRecNo(it->recNo);
            report_.edit();
            putBack(branch_, it->branchNull, it->branch);
            putBack(sum_, it->sumNull, it->sum);
            report_.post();
        }
    }

    static void putBack(Field *field, bool wasNull, double value)
    {
        if (wasNull)
            field->clear();
        else
            field->setAsFloat(value);
    }

    // In result order; a new code that came twice adds to the row its first one made.
    void appendNewCodes()
    {
        for (const NewCode &row : newCodes_) {
            const QString codeValue = Field::valueToString(result_.valueAt(row.resultRow, rowCode_->index()));
            if (report_.locate(code_, codeValue)) {
                if (row.qty != 0)
                    addTo(branch_->asFloat(), sum_->asFloat(), row.qty);
                continue;
            }
            report_.append();
            code_->setAsString(codeValue);
            name_->setValue(result_.valueAt(row.resultRow, rowName_->index()));
            branch_->setAsFloat(row.qty);
            sum_->setAsFloat(row.qty);
            report_.post();
        }
    }

    MemTable &report_;
    DataSet &result_;
    Field *const code_;
    Field *const name_;
    Field *const branch_;
    Field *const sum_;
    Field *const rowCode_;
    Field *const rowQty_;
    Field *const rowName_;
    std::vector<CellsBefore> before_;
    std::vector<NewCode> newCodes_;
};

} // namespace

TfGoodsStockList::TfGoodsStockList(QWidget *parent, const QString &sBarcode, const QString &sGoodsNo)
    : QDialog(parent), ui_(std::make_unique<Ui::TfGoodsStockList>()), memReport_(this), QRRD_(this)
{
    initStockResources();
    ui_->setupUi(this);
    resize(738, 420);

    setFont(tahomaFont(11));
    ui_->edSearchText->setFont(tahomaFont(16));
    QFont countFont(QStringLiteral("굴림체"));
    countFont.setFamilies({QStringLiteral("굴림체"), QStringLiteral("GulimChe"), QStringLiteral("NanumGothicCoding"),
                           QStringLiteral("NanumGothic")});
    countFont.setPixelSize(21);
    countFont.setBold(true);
    ui_->labRecordCount->setFont(countFont);

    // The table and its query, as they stand before the form's creation work.
    memReport_.setObjectName(QStringLiteral("memReport"));
    memReport_.addField(kCodeField, ftWideString, 20);
    memReport_.addField(kNameField, ftWideString, 1024);
    for (int i = 0; i < kValueColumns; ++i)
        memReport_.addField(BranchFieldName(i), ftCurrency);
    // Every result row of every branch looks its code up here.
    memReport_.setKeyField(kCodeField);
    memReport_.createDataSet();
    QRRD_.setObjectName(QStringLiteral("QRRD"));
    QRRD_.setReadOnly(true);

    DbGrid *grid = ui_->dgList;
    grid->setFont(tahomaFont(19));
    const QFont titleFont = tahomaFont(kTitleFontPixels);
    grid->horizontalHeader()->setFont(titleFont);
    grid->dataSetModel()->setHeaderFont(titleFont);
    grid->setDefaultRowHeight(27);
    grid->setTitleHeight(27);
    grid->setOptions(DbGrid::Titles | DbGrid::Indicator | DbGrid::ColumnResize | DbGrid::ColLines | DbGrid::RowLines
                     | DbGrid::Tabs | DbGrid::RowSelect | DbGrid::AlwaysShowSelection | DbGrid::ConfirmDelete
                     | DbGrid::CancelOnExit);
    grid->setDataSet(&memReport_);
    // Code and name titles centred; the value columns right-aligned, titled later by branch.
    const auto column = [](const QString &field, const QString &title, int width, Qt::Alignment titleAlignment,
                           Qt::Alignment alignment) {
        GridColumn c;
        c.fieldName = field;
        c.title = title;
        c.width = width;
        c.titleAlignment = titleAlignment;
        c.alignment = alignment;
        return c;
    };
    std::vector<GridColumn> columns;
    columns.push_back(column(kCodeField, QStringLiteral("Code"), 93, Qt::AlignCenter, {}));
    columns.push_back(column(kNameField, QStringLiteral("GoodsName"), 146, Qt::AlignCenter, {}));
    for (int i = 0; i < kValueColumns; ++i) {
        const QString field = BranchFieldName(i);
        columns.push_back(column(field, field, kValueColumnWidth, Qt::AlignLeft | Qt::AlignVCenter,
                                 Qt::AlignRight | Qt::AlignVCenter));
    }
    grid->setColumns(std::move(columns));

    Application::connectHandled(ui_->btnGO, &QPushButton::clicked, this, &TfGoodsStockList::btnGOClick);
    Application::connectHandled(ui_->btnClose, &QPushButton::clicked, this, &TfGoodsStockList::btnCloseClick);
    Application::connectHandled(ui_->btnPreference, &QToolButton::clicked, this, &TfGoodsStockList::btnPreferenceClick);
    Application::connectHandled(ui_->btnToPrinter, &QPushButton::clicked, this, &TfGoodsStockList::btnToPrinterClick);
    Application::connectHandled(ui_->btnToExcel, &QPushButton::clicked, this, &TfGoodsStockList::btnToExcelClick);

    CommFormCreate(aFormStat_, [this] { FormCreate(); });
    IParam_Barcode_ = sBarcode;
    IParam_GoodsNo_ = sGoodsNo;
}

TfGoodsStockList::~TfGoodsStockList() = default;

bool TfGoodsStockList::Launch(const QString &sBarcode, const QString &sGoodsNo)
{
    // Guarded: the main window owns the form while it runs and could take it along.
    QPointer<TfGoodsStockList> form = new TfGoodsStockList(Application::mainWindow(), sBarcode, sGoodsNo);
    form->exec();
    const bool result = form && form->aFormStat_.isResultOK;
    delete form.data();
    return result;
}

void TfGoodsStockList::FormCreate()
{
    IParam_Barcode_.clear();
    IParam_GoodsNo_.clear();
    aGridHandler_ = std::make_unique<TCommDBGridHandler>(ui_->dgList, true, true);
    aGridHandler_->AddIndexField(kCodeField);
    aGridHandler_->AddIndexField(kNameField);
    aBranchList_.clear();
    ui_->edSearchText->clear();
    ui_->labRecordCount->clear();
}

void TfGoodsStockList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CommFormShow(this, event, aFormStat_, [this] { FormShow(); });
}

void TfGoodsStockList::FormShow()
{
    ConfigIni->Read();
    ConfigIni->IniToList(aBranchList_, true);
    SetupBranchColumns(aBranchList_);
    ui_->edSearchText->setText(GoodsCodeKind() == QLatin1String("m") ? IParam_GoodsNo_ : IParam_Barcode_);
    // Nothing is queried here: the user starts that with GO or F10.
}

void TfGoodsStockList::keyPressEvent(QKeyEvent *event)
{
    // The keys the focused control leaves alone arrive here, from the search box and the grid.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_F12:
        event->accept();
        close();
        return;
    case Qt::Key_F10:
        event->accept();
        Application::runHandled([this] { btnGOClick(); });
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfGoodsStockList::btnCloseClick()
{
    close();
}

void TfGoodsStockList::btnToPrinterClick()
{
    TfCommPrintSetting::PrintPreview(this, ui_->dgList, false, windowTitle(), QString(), QString(), QString());
}

void TfGoodsStockList::btnGOClick()
{
    const WaitCursor wait;
    QueryAllBranches();
    ui_->labRecordCount->setText(QString::number(memReport_.recordCount()));
}

void TfGoodsStockList::btnPreferenceClick()
{
    if (!TfConfigInput::Launch())
        return;
    const RBRANCHINFOLIST before = aBranchList_;
    // The settings in memory, as the dialog has just written them: no new read of the file.
    ConfigIni->IniToList(aBranchList_, true);
    SetupBranchColumns(aBranchList_);
    // Sums of other branches must not stand under the new titles (nor be printed or exported so).
    if (!SameBranchesInUse(before, aBranchList_)) {
        aGridHandler_->Clear();
        ui_->labRecordCount->clear();
    }
}

bool TfGoodsStockList::SameBranchesInUse(const RBRANCHINFOLIST &a, const RBRANCHINFOLIST &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RBRANCHINFO &x, const RBRANCHINFO &y) {
        return x.sName == y.sName && x.sDBIP == y.sDBIP && x.sDBFilename == y.sDBFilename;
    });
}

void TfGoodsStockList::btnToExcelClick()
{
    // The table as shown, into a new workbook handed to the desktop's spreadsheet program. A
    // failure (no program to open it: the box names the file) goes to the exception handler.
    TCommExcelWriter::QueryToFile(ui_->btnToExcel, ui_->dgList, &memReport_, windowTitle(), excelfileAny, 1, QString(),
                                  true, 0);
}

QString TfGoodsStockList::BranchFieldName(int i)
{
    if (i < 0 || i >= kValueColumns)
        return QString();
    return QStringLiteral("CURR") + QString::number(i + 1);
}

QString TfGoodsStockList::SumFieldName() const
{
    return BranchFieldName(static_cast<int>(aBranchList_.size()));
}

QString TfGoodsStockList::GoodsCodeKind()
{
    return ConfigIni ? ConfigIni->prefer()->Value(TIniFile::kGoodsCode) : QString();
}

void TfGoodsStockList::SetupBranchColumns(const RBRANCHINFOLIST &branches)
{
    for (int i = 0; i < kValueColumns; ++i) {
        const QString f = BranchFieldName(i);
        memReport_.fieldByName(f)->setDisplayFormat(kValueFormat);
        if (TIniFile::IsValidIndex(branches, i)) {
            aGridHandler_->SetColumnVisible(f, true);
            aGridHandler_->SetColumnTitle(f, branches[i].sName);
        } else if (i == branches.size()) {
            aGridHandler_->SetColumnVisible(f, true);
            aGridHandler_->SetColumnTitle(f, QStringLiteral("Sum"));
        } else {
            aGridHandler_->SetColumnVisible(f, false);
            continue;
        }
        if (!aGridHandler_->ExistIndexField(f))
            aGridHandler_->AddIndexField(f);
    }
}

void TfGoodsStockList::QueryAllBranches()
{
    // Switched off first, so that emptying the table and refilling it reach the grid as the
    // one reset at the end, on the first row, however the loop ends.
    aGridHandler_->DisableControls();
    const auto enableControls = qScopeGuard([this] {
        aGridHandler_->First(false);
        aGridHandler_->EnableControls();
    });
    aGridHandler_->Clear();
    // The account every branch is opened with comes from the configured secrets, never from
    // the code.
    const QString user = TCommDMBase::ConfiguredFirebirdUser();
    const QString password = TCommDMBase::ConfiguredFirebirdPassword();
    for (int i = 0; i < aBranchList_.size(); ++i) {
        // A request to end the program waits for the running branch, not for all of them.
        if (Application::terminationSignal() != 0)
            break;
        const RBRANCHINFO branch = aBranchList_[i];
        DMT->Disconnect();
        // The set-up is part of the branch's handling: whatever fails in it costs this branch
        // its box, not the branches after it.
        try {
            DMT->SetDBType(tdbFireBird);
            DMT->SetDBHostName(branch.sDBIP);
            DMT->SetDBFileName(branch.sDBFilename);
            DMT->SetDBUserID(user);
            DMT->SetDBPassword(password);
            DMT->SetViewDBFilenameOnError(true);
            DMT->SetDatabase();
            DMT->Connect(false, -1);
            QueryBranch(i);
        } catch (const Exception &e) {
            // One box for the failed branch, and on: the other branches still fill their columns.
            CommLogger->msg(logInfo, QStringLiteral("Error: ") + e.message());
        } catch (const std::exception &e) {
            CommLogger->msg(logInfo, QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what()));
        }
        DMT->Disconnect();
    }
}

void TfGoodsStockList::QueryBranch(int i)
{
    const QString f = BranchFieldName(i);
    if (f.isEmpty()) {
        CommLogger->msg(logWarn, QStringLiteral("Invalid branch index %1.").arg(i));
        return;
    }
    const QString s = SumFieldName();
    if (s.isEmpty()) {
        CommLogger->msg(logWarn, QStringLiteral("Invalid branch count."));
        return;
    }
    DMT->RunSQL(QRRD_, BuildStockStatement(GoodsCodeKind(), ui_->edSearchText->text()));
    try {
        MergeBranchResult(memReport_, QRRD_, f, s);
    } catch (Exception &e) {
        // The data module logged a successful statement: the log and the box name the branch
        // that sent rows the table cannot take, as a failed connect or statement would.
        e.setMessage(DMT->GetErrorMessageTitle() + QStringLiteral(": ") + e.message());
        CommLogger->log(logError, e.message());
        throw;
    }
}

QString TfGoodsStockList::BuildStockStatement(const QString &goodsCode, const QString &searchText)
{
    const QString search = trimText(searchText);
    const QString code = goodsCode == QLatin1String("m") ? QStringLiteral("G.GOODSNO") : QStringLiteral("G.BARCODE");
    QString sql;
    sql += QStringLiteral("SELECT ");
    sql += code + QStringLiteral(" AS CODE, ");
    sql += QStringLiteral("G.GOODSNAME AS NAME, ");
    sql += QStringLiteral("SUM(D.DIFFQTY) AS STOCKQTY ");
    sql += QStringLiteral("FROM D_SUMGOODS D ");
    sql += QStringLiteral("INNER JOIN M_GOODS G ON ( ");
    sql += QStringLiteral("G.COMPCODE = ") + TCommDB::QuotedStr(QStringLiteral("000000")) + QLatin1Char(' ');
    sql += QStringLiteral("AND G.GOODSCODE = D.GOODSCODE ");
    sql += QStringLiteral("AND ") + code + QStringLiteral(" <> '' ");
    sql += QStringLiteral("AND G.YNUSE = ") + QStringLiteral("1") + QLatin1Char(' ');
    sql += QStringLiteral("AND G.YNSTOCK = ") + QStringLiteral("1") + QLatin1Char(' ');
    if (!search.isEmpty()) {
        const QString pattern = TCommDB::QuotedStr(QLatin1Char('%') + search + QLatin1Char('%'));
        sql += QStringLiteral("AND ( ");
        sql += code + QStringLiteral(" LIKE ") + pattern + QLatin1Char(' ');
        sql += QStringLiteral("OR G.GOODSNAME LIKE ") + pattern + QLatin1Char(' ');
        sql += QStringLiteral(") ");
    }
    sql += QStringLiteral(") ");
    sql += QStringLiteral("WHERE D.COMPCODE = ") + TCommDB::QuotedStr(QStringLiteral("000000")) + QLatin1Char(' ');
    sql += QStringLiteral("AND D.SUMDATE = ") + TCommDB::QuotedStr(QStringLiteral("99999999")) + QLatin1Char(' ');
    sql += QStringLiteral("AND D.CHITKIND = ") + QStringLiteral("1") + QLatin1Char(' ');
    sql += QStringLiteral("AND D.YNUSE = ") + QStringLiteral("1") + QLatin1Char(' ');
    sql += QStringLiteral("GROUP BY 1, 2 ");
    return sql;
}

void TfGoodsStockList::MergeBranchResult(MemTable &report, DataSet &result, const QString &branchField,
                                         const QString &sumField)
{
    // A hash lookup per row keeps a branch of n goods at n steps; a scan would make it n².
    if (report.keyField().compare(kCodeField, Qt::CaseInsensitive) != 0)
        report.setKeyField(kCodeField);
    // Rows stay where they are put while controls are disabled, so noted positions hold.
    report.disableControls();
    const auto enableControls = qScopeGuard([&report] { report.enableControls(); });
    BranchMerge merge(report, result, branchField, sumField);
    merge.run();
}

void startUpExcelWriter(StartUp &startUp, const std::function<TCommExcelWriter *()> &make)
{
    startUp.create(ExcelWriter,
                   QStringLiteral("TfGoodsStockList.Initialization: Cannot create TCommExcelWriter instance."), make);
}

void startUpExcelWriter(StartUp &startUp)
{
    startUpExcelWriter(startUp, [] { return new TCommExcelWriter(QString(), excelfileAny, true, false); });
}
