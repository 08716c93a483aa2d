/*
 * Runs the preferences dialog: a general page with the goods-code choice, and a branch page where
 * branches are listed, edited, reordered and tested against their databases. Launch builds the
 * dialog. On show, FormShow reads ConfigIni into the working list aBranchList_, which ListToGrid
 * copies into the in-memory dataset memReport_ that dgList displays. Every edit button changes
 * aBranchList_ first, then redraws the grid from it and calls markChanged, which enables OK and
 * reloads the edit fields from the current row. OK writes the visible pages back through
 * ConfigIni; Cancel asks first when OK is enabled, since that means there are unsaved changes.
 */
#include "app/ufConfigInput.h"

#include "app/AppFonts.h"
#include "app/uDMTemp.h"
#include "common/uCommComboBoxEx.h"
#include "common/uCommComponent.h"
#include "common/uCommLogger.h"
#include "data/uCommDBGridHandler.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/core/Strings.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileNameEdit.h"
#include "platform/ui/WaitCursor.h"
#include "ui_ufConfigInput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>

// Resources of a static library join the program only when asked for by name (outside any
// namespace: the macro declares the loader).
static void initConfigResources()
{
    // Called from the constructor before setupUi, which is the first place the form's design can
    // load from these resources.
    Q_INIT_RESOURCE(configresources);
}

namespace {

// Field names of memReport_, shared by its definition, the grid columns and every read and write
// of a row.
const QString kCodeField = QStringLiteral("CODE");
const QString kNameField = QStringLiteral("NAME");
const QString kDBIPField = QStringLiteral("DBIP");
const QString kDBFilenameField = QStringLiteral("DBFILENAME");
const QString kYNUseField = QStringLiteral("YNUSE");

constexpr TColor kSelectedBack = 0x5A5A5A;
constexpr TColor kSelectedText = 0xFFFFFF;
constexpr TColor kUnusedBack = 0xFF80FF; // light magenta
constexpr TColor kUnusedText = 0x000000;
// Width in pixels given to the edit panel, the splitter's second pane, when the dialog is first
// shown.
constexpr int kPanelWidth = 420;

// A plain box with the program's name as caption, centred on the form.
void showPlainMessage(const QString &text, QWidget *form)
{
    // GetMessagePosition fills top and left for this text and form, and the box opens at that
    // point with a single OK button.
    int top = 0;
    int left = 0;
    TCommLogger::GetMessagePosition(text, top, left, form);
    DialogService::instance().messageDialog(text, MsgDlgType::Custom, mbOK, mbOK, QPoint(left, top));
}

} // namespace

TfConfigInput::TfConfigInput(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfConfigInput>()), memReport_(this), QRRD_(this)
{
    initConfigResources();
    ui_->setupUi(this);
    resize(903, 492);
    setFont(tahomaFont(15));
    ui_->btnBranchCheckDBConn->setFont(tahomaFont(16));
    // Pairs of description and pattern, each part separated by '|'.
    ui_->edBranchDBFilename->setFilter(QStringLiteral("Firebird Database (*.fdb)|*.fdb|All files (*.*)|*.*"));

    // The branch list on screen, row k for entry k of the working list.
    memReport_.setObjectName(QStringLiteral("memReport"));
    // YNUSE is held as a number, 1 for in use and 0 for not, as SetGridRowFields writes it. The
    // texts take up to 1024 characters and the code up to 20.
    memReport_.addField(kCodeField, ftWideString, 20);
    memReport_.addField(kNameField, ftWideString, 1024);
    memReport_.addField(kDBIPField, ftWideString, 1024);
    memReport_.addField(kDBFilenameField, ftWideString, 1024);
    memReport_.addField(kYNUseField, ftSmallint);
    // Built only after all five fields have been added.
    memReport_.createDataSet();
    QRRD_.setObjectName(QStringLiteral("QRRD"));

    DbGrid *grid = ui_->dgList;
    grid->setDefaultRowHeight(22);
    grid->setTitleHeight(22);
    grid->setOptions(DbGrid::Titles | DbGrid::Indicator | DbGrid::ColumnResize | DbGrid::ColLines | DbGrid::RowLines
                     | DbGrid::Tabs | DbGrid::RowSelect | DbGrid::AlwaysShowSelection | DbGrid::ConfirmDelete
                     | DbGrid::CancelOnExit);
    grid->setDataSet(&memReport_);
    std::vector<GridColumn> columns;
    // Only four of the five fields get a column; YNUSE shows instead as the row colour chosen in
    // dgListDrawColumnCell.
    for (const auto &[field, title, width] :
         {std::tuple{kCodeField, QStringLiteral("Code"), 68}, std::tuple{kNameField, QStringLiteral("Name"), 118},
          std::tuple{kDBIPField, QStringLiteral("DB IP"), 132},
          std::tuple{kDBFilenameField, QStringLiteral("DB Filename"), 203}}) {
        GridColumn c;
        c.fieldName = field;
        c.title = title;
        c.width = width;
        c.titleAlignment = Qt::AlignCenter;
        columns.push_back(c);
    }
    grid->setColumns(std::move(columns));
    // With stretch 1 and 0, a resize grows or shrinks the grid while the edit panel keeps its
    // width.
    ui_->JvSplitter1->setStretchFactor(0, 1);
    ui_->JvSplitter1->setStretchFactor(1, 0);

    Application::connectHandled(ui_->btnOK, &QPushButton::clicked, this, &TfConfigInput::btnOKClick);
    Application::connectHandled(ui_->btnCancel, &QPushButton::clicked, this, &TfConfigInput::btnCancelClick);
    // User choices only: the program's own selections mark nothing.
    Application::connectHandled(ui_->cboGoodsCode, &QComboBox::activated, this, &TfConfigInput::cboGoodsCodeChange);
    // The filter lets comboKey see Enter and Esc before the combo box and the dialog do.
    ui_->cboGoodsCode->installEventFilter(this);
    Application::connectHandled(ui_->btnListUp, &QToolButton::clicked, this, &TfConfigInput::btnListUpClick);
    Application::connectHandled(ui_->btnListDown, &QToolButton::clicked, this, &TfConfigInput::btnListDownClick);
    Application::connectHandled(ui_->btnBranchSave, &QPushButton::clicked, this, &TfConfigInput::btnBranchSaveClick);
    Application::connectHandled(ui_->btnBranchAdd, &QPushButton::clicked, this, &TfConfigInput::btnBranchAddClick);
    Application::connectHandled(ui_->btnBranchDelete, &QPushButton::clicked, this,
                                &TfConfigInput::btnBranchDeleteClick);
    Application::connectHandled(ui_->btnBranchCheckDBConn, &QPushButton::clicked, this,
                                &TfConfigInput::btnBranchCheckDBConnClick);
    // The grid moves the list's row from inside Qt's signal code, as the buttons do.
    memReport_.addAfterScrollHandler(
        [this](DataSet &) { Application::runHandled([this] { memReportAfterScroll(); }); });

    // FormCreate makes the grid handler and the combo helper that the later methods rely on.
    CommFormCreate(aFormStat_, [this] { FormCreate(); });
}

TfConfigInput::~TfConfigInput() = default;

bool TfConfigInput::Launch()
{
    // The dialog sits over whatever modal window is open, otherwise over the main window; with
    // neither, it has no parent.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = Application::mainWindow();
    // Guarded: the parent owns the form while it runs and could take it along.
    QPointer<TfConfigInput> form = new TfConfigInput(parent);
    form->exec();
    // isResultOK is set true only by btnOKClick, so Cancel, Esc or a form already destroyed all
    // give false. Deleting the data of a null QPointer does nothing.
    const bool result = form && form->aFormStat_.isResultOK;
    delete form.data();
    return result;
}

void TfConfigInput::FormCreate()
{
    aBranchList_.clear();
    // Until this handler exists, memReportAfterScroll ignores scrolls.
    aGridHandler_ = std::make_unique<TCommDBGridHandler>(ui_->dgList, true, true);
    ui_->dgList->setOnDrawColumnCell([this](const DbGridCell &cell) { dgListDrawColumnCell(cell); });
    cboGoodsCodeEx_ = std::make_unique<TCommComboBoxEx>(ui_->cboGoodsCode, false);
    // The codes "b" and "m" with their labels; "m" matches the settings file's default GOODSCODE.
    cboGoodsCodeEx_->AddComboBox(TCommStringPairArray{{QStringLiteral("b"), QStringLiteral("BarCode")},
                                                      {QStringLiteral("m"), QStringLiteral("Manage No.")}},
                                 QStringLiteral("m"), QString());
    for (QLineEdit *edit : {ui_->edBranchCode, ui_->edBranchName, ui_->edBranchDBIp})
        edit->clear();
    ui_->edBranchDBFilename->setFileName(QString());
    ui_->chkYNUse->setChecked(true);
}

void TfConfigInput::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!splitterPlaced_) {
        // The panel starts at its designed width; the grid takes the rest.
        splitterPlaced_ = true;
        // Done only on the first show, when the splitter has its real width. A splitter 880 px
        // wide gets 460 and 420; one narrower than 420 gives the grid 0.
        ui_->JvSplitter1->setSizes({std::max(ui_->JvSplitter1->width() - kPanelWidth, 0), kPanelWidth});
    }
    CommFormShow(this, event, aFormStat_, [this] { FormShow(); });
}

void TfConfigInput::FormShow()
{
    ui_->Pages->setCurrentIndex(0);
    LoadConfig();
    RefreshBranchEdits();
    // Disabled after loading, so an enabled OK signals unsaved changes, which btnCancelClick asks
    // about.
    ui_->btnOK->setEnabled(false);
}

bool TfConfigInput::LoadConfig()
{
    ConfigIni->Read();
    // A page hidden in the design is neither loaded nor saved.
    if (ui_->Pages->isTabVisible(ui_->Pages->indexOf(ui_->tabGen)))
        cboGoodsCodeEx_->SetItemIndexByCode(ConfigIni->prefer()->Value(TIniFile::kGoodsCode), 0);
    if (ui_->Pages->isTabVisible(ui_->Pages->indexOf(ui_->tabBranch))) {
        // With false, every branch is listed, so row k of the grid is entry k of aBranchList_ and
        // also branch k of the file.
        ConfigIni->IniToList(aBranchList_, false);
        ListToGrid(aBranchList_, -1);
    }
    return true;
}

bool TfConfigInput::SaveConfig()
{
    // Nothing is written unless the form finished loading; btnOKClick reports that case.
    if (!aFormStat_.IsReady())
        return false;
    if (ui_->Pages->isTabVisible(ui_->Pages->indexOf(ui_->tabGen))) {
        TCommIniSection *prefer = ConfigIni->prefer();
        // No selection stores "", which the file keeps as the default "m".
        prefer->Value(TIniFile::kGoodsCode, cboGoodsCodeEx_->GetSelectedCode(QString()));
        // Taken from the working list so that it matches the sections ListToIni writes below; it
        // is written only while the general page is visible.
        prefer->Value(TIniFile::kBranchCount, QString::number(aBranchList_.size()));
        prefer->Write(-1);
    }
    if (ui_->Pages->isTabVisible(ui_->Pages->indexOf(ui_->tabBranch)))
        ConfigIni->ListToIni(aBranchList_, true);
    return true;
}

void TfConfigInput::ListToGrid(const RBRANCHINFOLIST &list, int idx)
{
    // Grid updates run with controls disabled, which also makes memReportAfterScroll ignore the
    // scrolls they cause. The guard re-enables them on every exit, including when a field write
    // raises.
    aGridHandler_->DisableControls();
    const auto enableControls = qScopeGuard([this] { aGridHandler_->EnableControls(); });
    // An index that is not yet a row, or -1, rebuilds every row. After Add, a list of 4 shown in a
    // grid of 3 rows makes idx 3 invalid, so the grid is refilled and Last selects the new row 3.
    // For -1, the grid returns to the saved position instead.
    if (!aGridHandler_->IsValidRowIndex(idx)) {
        aGridHandler_->SavePosition(0);
        aGridHandler_->Clear();
        for (const RBRANCHINFO &branch : list) {
            memReport_.append();
            SetGridRowFields(branch);
            memReport_.post();
        }
        if (idx < 0)
            aGridHandler_->RestorePosition();
        else
            aGridHandler_->Last();
    } else {
        // A row that already exists is rewritten in place, which keeps the selection on it.
        aGridHandler_->SetRowIndex(idx);
        memReport_.edit();
        SetGridRowFields(list[idx]);
        memReport_.post();
    }
}

void TfConfigInput::SetGridRowFields(const RBRANCHINFO &branch)
{
    memReport_.fieldByName(kCodeField)->setAsString(branch.sCode);
    memReport_.fieldByName(kNameField)->setAsString(branch.sName);
    memReport_.fieldByName(kDBIPField)->setAsString(branch.sDBIP);
    memReport_.fieldByName(kDBFilenameField)->setAsString(branch.sDBFilename);
    memReport_.fieldByName(kYNUseField)->setAsInteger(branch.isYNUse ? 1 : 0);
}

int TfConfigInput::currentRow() const
{
    // Gives -1 when the grid has no valid current row, as with an empty list; callers treat that
    // as no branch chosen.
    const int row = aGridHandler_->GetRowIndex();
    return aGridHandler_->IsValidRowIndex(row) ? row : -1;
}

void TfConfigInput::memReportAfterScroll()
{
    // Also reached before FormCreate has made the handler, and during ListToGrid's refill. In the
    // refill case the caller refreshes the edits afterwards through markChanged.
    if (!aGridHandler_ || aGridHandler_->ControlsDisabled())
        return;
    RefreshBranchEdits();
}

void TfConfigInput::RefreshBranchEdits()
{
    // Cleared first, so with no current row the panel shows blank texts and a ticked in-use box,
    // the defaults for a new branch.
    ui_->edBranchCode->clear();
    ui_->edBranchName->clear();
    ui_->edBranchDBIp->clear();
    ui_->edBranchDBFilename->setFileName(QString());
    ui_->chkYNUse->setChecked(true);
    if (currentRow() < 0)
        return;
    ui_->edBranchCode->setText(memReport_.fieldByName(kCodeField)->asString());
    ui_->edBranchName->setText(memReport_.fieldByName(kNameField)->asString());
    ui_->edBranchDBIp->setText(memReport_.fieldByName(kDBIPField)->asString());
    ui_->edBranchDBFilename->setFileName(memReport_.fieldByName(kDBFilenameField)->asString());
    ui_->chkYNUse->setChecked(memReport_.fieldByName(kYNUseField)->asInteger() != 0);
}

RBRANCHINFO TfConfigInput::branchFromEdits() const
{
    // As typed: the texts are stored untrimmed.
    return {ui_->edBranchCode->text(), ui_->edBranchName->text(), ui_->edBranchDBIp->text(),
            ui_->edBranchDBFilename->fileName(), ui_->chkYNUse->isChecked()};
}

bool TfConfigInput::ValidateBranchInput()
{
    // The fields are checked in this order and only the first empty one is reported. A code of "
    // " gives "Empty code.", since texts are trimmed for the check though not when stored.
    const std::pair<QString, const char *> checks[] = {
        {ui_->edBranchCode->text(), "Empty code."},
        {ui_->edBranchName->text(), "Empty name."},
        {ui_->edBranchDBFilename->fileName(), "Empty DB Filename."},
    };
    for (const auto &[text, message] : checks) {
        if (trimText(text).isEmpty()) {
            showPlainMessage(QString::fromLatin1(message), this);
            return false;
        }
    }
    // The host is not checked: an empty host opens the file on this machine.
    return true;
}

void TfConfigInput::markChanged()
{
    // Reloads the panel from the current row. After Save or Add it shows the entry as stored;
    // after Delete it shows the row that took the deleted one's place.
    ui_->btnOK->setEnabled(true);
    RefreshBranchEdits();
}

void TfConfigInput::cboGoodsCodeChange()
{
    markChanged();
}

void TfConfigInput::btnBranchSaveClick()
{
    if (!ValidateBranchInput())
        return;
    // With no current row, Save acts as Add, limit check included.
    const int k = currentRow();
    if (k < 0) {
        btnBranchAddClick();
        return;
    }
    aBranchList_[k] = branchFromEdits();
    ListToGrid(aBranchList_, k);
    markChanged();
}

void TfConfigInput::btnBranchAddClick()
{
    // A longer list would be written, and then refused by every later read of the settings.
    if (aBranchList_.size() >= TIniFile::kMaxBranchCount) {
        showPlainMessage(QStringLiteral("No more than %1 branches can be kept.").arg(TIniFile::kMaxBranchCount), this);
        return;
    }
    // The limit check comes first, so a full list is refused whatever the fields hold.
    if (!ValidateBranchInput())
        return;
    aBranchList_.append(branchFromEdits());
    // Index size - 1 is the new entry, not yet a grid row, so ListToGrid refills the grid and
    // selects the last row.
    ListToGrid(aBranchList_, static_cast<int>(aBranchList_.size()) - 1);
    markChanged();
}

void TfConfigInput::btnBranchDeleteClick()
{
    // No current row gives -1, which RemoveList refuses, so the click does nothing.
    if (!TIniFile::RemoveList(aBranchList_, currentRow()))
        return;
    // The grid is refilled and returns to its saved position.
    ListToGrid(aBranchList_, -1);
    markChanged();
}

void TfConfigInput::btnListUpClick()
{
    moveBranch(-1);
}

void TfConfigInput::btnListDownClick()
{
    moveBranch(1);
}

// Swaps the current branch with its neighbour; the moved branch stays selected.
void TfConfigInput::moveBranch(int offset)
{
    const int k = currentRow();
    // A move off either end, such as up on row 0 or down on the last row, fails SwapList and
    // leaves everything as it was.
    if (k < 0 || !TIniFile::SwapList(aBranchList_, k, k + offset))
        return;
    ListToGrid(aBranchList_, -1);
    // The refill returns to row k, and moveBy follows the branch to its new row: moving k = 2 up
    // swaps entries 1 and 2 and ends on row 1.
    memReport_.moveBy(offset);
    markChanged();
}

void TfConfigInput::btnBranchCheckDBConnClick()
{
    if (!ValidateBranchInput())
        return;
    // Disconnected first, so the next connect opens the host and file from the edits rather than
    // the branch last queried. SetDatabase then takes up the settings set below.
    DMT->Disconnect();
    DMT->SetDBType(tdbFireBird);
    DMT->SetDBHostName(ui_->edBranchDBIp->text());
    DMT->SetDBFileName(ui_->edBranchDBFilename->fileName());
    // The configured account, never one written in the code.
    DMT->SetDBUserID(TCommDMBase::ConfiguredFirebirdUser());
    DMT->SetDBPassword(TCommDMBase::ConfiguredFirebirdPassword());
    DMT->SetViewDBFilenameOnError(true);
    DMT->SetDatabase();
    QString result;
    try {
        // One try for the test. On the way out, also after a failure, the test's connection is
        // closed (one try) and the retry count GO relies on comes back.
        const int retries = DMT->ConnectRetryCount();
        DMT->SetConnectRetryCount(0);
        const auto restore = qScopeGuard([retries] {
            DMT->Disconnect();
            DMT->SetConnectRetryCount(retries);
        });
        {
            // The wait cursor covers only the connect.
            const WaitCursor wait;
            DMT->Connect(false, -1);
        }
        // A connection alone is not enough: success also needs the table D_CHITMASTER in that
        // database, otherwise the failure text is shown.
        const bool found = DMT->Helper()->ExistTable(QRRD_, QStringLiteral("D_CHITMASTER"));
        result = found ? QStringLiteral("Success to connect Database.") : QStringLiteral("Fail to connect Database.");
    } catch (const std::exception &e) {
        // The user sees the outcome; the reason goes to the log only.
        const auto *exception = dynamic_cast<const Exception *>(&e);
        // For the program's Exception its own message is logged; for any other std::exception, its
        // what() text.
        CommLogger->logWithoutRaising(logError, exception ? exception->message() : QString::fromLocal8Bit(e.what()));
        result = QStringLiteral("Fail to connect Database.");
    }
    // The outcome is shown through CommLogger, success and failure alike.
    CommLogger->msg(logInfo, result);
}

void TfConfigInput::dgListDrawColumnCell(const DbGridCell &cell)
{
    DbGrid *grid = ui_->dgList;
    // Selected cells are always drawn in the selection colours, even for an unused branch.
    if (cell.state & QStyle::State_Selected) {
        CommComponent->DBGridDrawColumnCell(grid, cell, kSelectedBack, kSelectedText);
        return;
    }
    const Field *ynUse = memReport_.fieldByName(kYNUseField);
    // Read by the cell's row rather than the current record, since every visible row is drawn.
    // YNUSE 0 gets the unused colours; other cells are not drawn here.
    if (memReport_.valueAt(cell.row, ynUse->index()).toInt() == 0)
        CommComponent->DBGridDrawColumnCell(grid, cell, kUnusedBack, kUnusedText);
}

void TfConfigInput::btnOKClick()
{
    if (!SaveConfig()) {
        CommLogger->msg(logError, QStringLiteral("Settings were not loaded. Nothing was saved."));
        return;
    }
    ui_->btnOK->setEnabled(false);
    // Launch returns this flag.
    aFormStat_.isResultOK = true;
    done(Accepted);
}

void TfConfigInput::btnCancelClick()
{
    // An enabled OK means unsaved changes. Cancel keeps the dialog open, Yes saves through OK, and
    // No, like any other answer, closes without saving.
    if (ui_->btnOK->isEnabled()) {
        const QString question = QStringLiteral("Save changed configurations ?");
        int top = 0;
        int left = 0;
        TCommLogger::GetMessagePosition(question, top, left, this);
        switch (DialogService::instance().messageDialog(question, MsgDlgType::Error, mbYes | mbNo | mbCancel, mbYes,
                                                        QPoint(left, top))) {
        case mrCancel:
            return;
        case mrYes:
            // The OK path runs once the event loop is back: save, result True, close.
            QMetaObject::invokeMethod(ui_->btnOK, &QPushButton::click, Qt::QueuedConnection);
            return;
        default:
            break;
        }
    }
    aFormStat_.isResultOK = false;
    done(Rejected);
}

void TfConfigInput::keyPressEvent(QKeyEvent *event)
{
    // Keys the focused control leaves alone arrive here. QDialog's own Esc (reject) must not
    // run: it would skip the question.
    switch (event->key()) {
    // Esc and F12 take the Cancel path, question included; F10 takes the OK path. Each runs
    // through Application::runHandled.
    case Qt::Key_Escape:
    case Qt::Key_F12:
        event->accept();
        Application::runHandled([this] { btnCancelClick(); });
        return;
    case Qt::Key_F10:
        event->accept();
        Application::runHandled([this] { btnOKClick(); });
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TfConfigInput::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops Enter and Esc before the combo box and the dialog receive them; other
    // keys pass on.
    if (watched == ui_->cboGoodsCode && event->type() == QEvent::KeyPress
        && comboKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Enter opens the closed list (the open list takes Enter itself), else moves on; Esc moves
// back. Neither reaches the dialog. True when the key was taken.
bool TfConfigInput::comboKey(int key)
{
    QComboBox *combo = ui_->cboGoodsCode;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!combo->view()->isVisible())
            combo->showPopup();
        else
            focusNextChild();
        return true;
    case Qt::Key_Escape:
        focusPreviousChild();
        return true;
    default:
        return false;
    }
}
