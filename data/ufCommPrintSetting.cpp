/*
 * Runs the print settings dialog for a data grid or a string grid. A PrintPreview entry builds a
 * column model on its stack, guards its Finalize, and calls Run, which shows the form modally and
 * afterwards either rethrows a failure from the show or saves the column settings. On show the
 * form reads its remembered values and Print.ini, fills the column check list and the width table,
 * sets the print range and paints the small preview. Each option change repaints that preview
 * through UpdatePreviewPage, which gathers the controls into PrintOptions; Print sends its pages
 * to the printer, Preview opens TfPrintPrev on the same model, and closing writes the remembered
 * values.
 */
#include "data/ufCommPrintSetting.h"

#include "common/uCommComponent.h"
#include "common/uCommIniLastData.h"
#include "common/uCommLogger.h"
#include "common/uCommMessages.h"
#include "common/uCommString.h"
#include "data/ufCommPrintPrev.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/core/IniDocument.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageView.h"
#include "platform/ui/PrinterService.h"
#include "platform/ui/Silently.h"
#include "platform/ui/StringGrid.h"
#include "ui_ufCommPrintSetting.h"

#include <QApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStyleOptionButton>
#include <QTimer>
#include <algorithm>

// Resources of a static library join the program only when asked for by name (outside any
// namespace: the macro declares the loader).
static void initPrintSettingResources()
{
    Q_INIT_RESOURCE(printresources);
}

namespace {

// Retry timer interval in milliseconds.
constexpr int kRetryInterval = 200;
constexpr int kDefaultTextSizeIndex = 2; // "10"
// Side in pixels of each check mark picture and of the image list's images.
constexpr int kCheckMarkSize = 13;

QString message(int number, const QString &defaultText)
{
    return CommMsg->MsgOfCate(0, number, defaultText);
}

QString bracketed(int number, const QString &defaultText)
{
    // Example: a looked-up text "X" becomes "[X]".
    return QLatin1Char('[') + message(number, defaultText) + QLatin1Char(']');
}

QString withUnit(int number, const QString &defaultText)
{
    // The unit goes after the looked-up text, so message texts need not carry it.
    return message(number, defaultText) + QStringLiteral("(mm)");
}

// The style's check box mark, unchecked or checked, as a picture.
QPixmap checkMark(bool checked)
{
    QPixmap pixmap(kCheckMarkSize, kCheckMarkSize);
    // Transparent first, so only what the style draws shows.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = pixmap.rect();
    option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    // Drawn by the application's current style, so the marks look like its check boxes.
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return pixmap;
}

QString failureText()
{
    try {
        // Rethrows the exception being handled, so this must only be called inside a catch block,
        // as PrintPreview does; with none active, std::terminate is called.
        throw;
    } catch (const Exception &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure.");
    }
}

// Print.ini as it is now; a failure names the method and the file.
void loadPrintIni(IniDocument &ini, const QString &path, const char *method)
{
    try {
        ini.load(path);
    } catch (Exception &e) {
        // The message is changed on the caught object itself, and the bare throw rethrows that
        // same object, so its type and the longer message both reach the caller.
        e.setMessage(QStringLiteral("TfCommPrintSetting.%1(): Cannot read \"%2\". %3")
                         .arg(QLatin1String(method), path, e.message()));
        throw;
    }
}

} // namespace

TfCommPrintSetting::TfCommPrintSetting(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfCommPrintSetting>()),
      ilImages_(std::make_unique<ImageList>(kCheckMarkSize, kCheckMarkSize)), tmRetry_(new QTimer(this))
{
    initPrintSettingResources();
    ui_->setupUi(this);
    tmRetry_->setObjectName(QStringLiteral("tmRetry"));
    tmRetry_->setInterval(kRetryInterval);
    // The unchecked mark goes in first, at index 0, and the checked one at index 1.
    ilImages_->append(checkMark(false));
    ilImages_->append(checkMark(true));
    // Connections come before FormCreate, so any signal its settings fire already reaches a
    // handler; UpdatePreviewPage ignores them while ColsInfo is still null.
    connectHandlers();
    FormCreate();
}

TfCommPrintSetting::~TfCommPrintSetting() = default;

PageView *TfCommPrintSetting::TempPreview() const
{
    return ui_->TempPreview;
}

QString TfCommPrintSetting::PrintIniPath()
{
    return AppPaths::findPath(AppPaths::baseDir(), QStringLiteral("INI/Print.ini"));
}

void TfCommPrintSetting::PrintPreview(QObject *, DbGrid *_dgList, bool skipFirstLine, const QString &sTitle,
                                      const QString &sSubTitle, const QString &sBottomTitle,
                                      const QString &sIniSectionName)
{
    DataSet *dataSet = _dgList->dataSet();
    // A grid without a dataset, or without records, only gets a warning; no dialog opens.
    if (!dataSet || dataSet->recordCount() < 1) {
        CommLogger->msg(logWarn, message(139, QStringLiteral("출력할 내용이 없습니다.")), {});
        return;
    }
    try {
        // cols lives on this stack frame; the form keeps only a pointer to it, for no longer than
        // Run.
        TCommPrintPreviewColumns cols;
        // The guard is destroyed before cols, so Finalize runs on a normal return and on an
        // exception alike, giving the dataset its record and controls back even when Run throws.
        const auto finalize = qScopeGuard([&] { cols.Finalize(_dgList, dataSet); });
        // Set before Initialize; RecordCount and IndexToRaw read it on each call.
        cols.SetSkipFirstLine(skipFirstLine);
        cols.Initialize(_dgList, dataSet);
        Run(_dgList->window(), _dgList, cols, sTitle, sSubTitle, sBottomTitle, sIniSectionName);
    } catch (...) {
        // The user pressed print: a failure must not pass for nothing to do.
        const QString text = failureText();
        // failureText must run inside this catch block, where its bare throw finds the exception;
        // the text is both logged and shown.
        CommLogger->log(logError, text);
        CommLogger->msg(logError, text);
    }
}

void TfCommPrintSetting::PrintPreview(QObject *, StringGrid *_sgList, bool skipFirstLine, const QString &sTitle,
                                      const QString &sSubTitle, const QString &sBottomTitle,
                                      const QString &sIniSectionName)
{
    // Example: a grid of one row with the first line skipped passes here, has a RecordCount of 0,
    // and the form then warns that there is nothing to print.
    if (_sgList->rowCount() < 1) {
        CommLogger->msg(logWarn, message(139, QStringLiteral("출력할 내용이 없습니다.")), {});
        return;
    }
    // There is no try block in this entry: a failure in Run goes on to the caller after the guard
    // has finalized cols.
    TCommPrintPreviewColumns cols;
    const auto finalize = qScopeGuard([&] { cols.Finalize(_sgList); });
    cols.SetSkipFirstLine(skipFirstLine);
    cols.Initialize(_sgList);
    Run(_sgList->window(), _sgList, cols, sTitle, sSubTitle, sBottomTitle, sIniSectionName);
}

void TfCommPrintSetting::Run(QWidget *owner, TCommPrintPreviewGrid grid, TCommPrintPreviewColumns &cols,
                             const QString &sTitle, const QString &sSubTitle, const QString &sBottomTitle,
                             const QString &sIniSectionName)
{
    // The form is a local, so it is destroyed when Run returns; exec blocks until it closes.
    TfCommPrintSetting form(owner);
    form.SetTitles(sTitle, sSubTitle, sBottomTitle, sIniSectionName);
    form.dgList = grid;
    form.ColsInfo = &cols;
    form.exec();
    // A failure caught in showEvent was stored and the dialog rejected; it is rethrown here, after
    // exec has returned, so the entry reports it.
    if (form.showFailure_)
        std::rethrow_exception(form.showFailure_);
    // After the remembered values, so the column settings are written last.
    form.FormDestroy();
}

void TfCommPrintSetting::SetTitles(const QString &sTitle, const QString &sSubTitle, const QString &sBottomTitle,
                                   const QString &sIniSectionName)
{
    setWindowTitle(sTitle);
    ui_->MainTitle->setText(sTitle);
    ui_->SubTitle->setText(sSubTitle);
    ui_->BottomTitle->setText(sBottomTitle);
    ui_->ProgramName->setText(sTitle);
    // An empty section name falls back to the title, which then keys the column settings in
    // Print.ini.
    sIniSectionName_ = sIniSectionName.isEmpty() ? sTitle : sIniSectionName;
}

void TfCommPrintSetting::connectHandlers()
{
    // Each option control repaints the small preview when it changes.
    const auto refresh = [this] { RefreshPreview(); };
    Application::connectHandled(ui_->rgFormPrint, &RadioGroup::clicked, this, refresh);
    Application::connectHandled(ui_->rgPrintOrientation, &RadioGroup::clicked, this, refresh);
    for (QCheckBox *box :
         {ui_->chkPrintLineNo, ui_->chkColorPrint, ui_->chkOnePaper, ui_->chkReversePrint, ui_->chkPartLine})
        Application::connectHandled(box, &QCheckBox::toggled, this, refresh);
    for (QSpinBox *spin : {ui_->PartLineEdit, ui_->TopMargin, ui_->LeftMargin, ui_->BottomMargin, ui_->LineSpace,
                           ui_->MainTitleFontSize, ui_->SubTitleFontSize})
        Application::connectHandled(spin, &QSpinBox::valueChanged, this, refresh);
    Application::connectHandled(ui_->TextFontSize, &QComboBox::currentIndexChanged, this, refresh);
    Application::connectHandled(ui_->cbFont, &QComboBox::activated, this, &TfCommPrintSetting::cbFontClick);
    Application::connectHandled(ui_->PageControl1, &QTabWidget::currentChanged, this, refresh);

    // QSpinBox keeps no "modified by typing" flag: its line edit tells.
    Application::connectHandled(ui_->StartLine->findChild<QLineEdit *>(), &QLineEdit::textEdited, this,
                                [this] { startEdited_ = true; });
    // Once either flag is set, OnPrintRangeChange stops correcting the range and no longer
    // repaints on a range change.
    Application::connectHandled(ui_->FinishLine->findChild<QLineEdit *>(), &QLineEdit::textEdited, this,
                                [this] { finishEdited_ = true; });
    // Both range boxes share one handler, which tells them apart by tool tip.
    for (QSpinBox *spin : {ui_->StartLine, ui_->FinishLine})
        Application::connectHandled(spin, &QSpinBox::valueChanged, this, [this, spin] { OnPrintRangeChange(spin); });

    // Ticking or unticking a column resets its width cell.
    Application::connectHandled(ui_->chkList, &CheckListBox::clickCheck, this,
                                [this](int row) { chkListClickCheck(row); });
    Application::connectHandled(ui_->btnPreview, &QToolButton::clicked, this, &TfCommPrintSetting::btnPreviewClick);
    Application::connectHandled(ui_->btnPrint, &QToolButton::clicked, this, &TfCommPrintSetting::btnPrintClick);
    Application::connectHandled(ui_->btnClose, &QToolButton::clicked, this, &TfCommPrintSetting::btnCloseClick);
    Application::connectHandled(tmRetry_, &QTimer::timeout, this, &TfCommPrintSetting::tmRetryTimer);
}

void TfCommPrintSetting::FormCreate()
{
    // bSave stays false until FormShow finds rows to print, so a failed or empty dialog writes no
    // column settings.
    bSave = false;
    lastBtnIsPreview_ = false;
    silently(ui_->TextFontSize, [this] { ui_->TextFontSize->setCurrentIndex(kDefaultTextSizeIndex); });
    // The installed font families; a remembered family missing from them is handled by
    // ShowRememberedFont.
    ui_->cbFont->addItems(QFontDatabase::families());
    // The remembered values are kept in Print.ini too, the same file as the column widths.
    lastData_ = std::make_unique<TCommIniLastData>(PrintIniPath(), this);
    // The font combo is registered with a looked-up default font name.
    lastData_->AddKey(ui_->cbFont, message(140, QStringLiteral("Tahoma")));
    SetCaptions();
}

void TfCommPrintSetting::SetCaptions()
{
    setWindowTitle(message(143, QStringLiteral("프린터 설정")));
    ui_->PageControl1->setTabText(0, message(48, QStringLiteral("미리보기")));
    ui_->PageControl1->setTabText(1, message(144, QStringLiteral("필드")));
    ui_->PageControl1->setTabText(2, message(145, QStringLiteral("폭")));
    ui_->vlWidth->setHorizontalHeaderLabels({message(146, QStringLiteral("필드")), message(147, QStringLiteral("폭"))});
    ui_->gbRange->setTitle(bracketed(148, QStringLiteral("출력범위")));
    ui_->pnlRangeStart->setText(message(25, QStringLiteral("시작")));
    ui_->pnlRangeEnd->setText(message(26, QStringLiteral("종료")));
    ui_->rgFormPrint->setTitle(bracketed(149, QStringLiteral("출력 양식")));
    ui_->rgFormPrint->setItems({message(150, QStringLiteral("양식포함")), message(151, QStringLiteral("양식제거"))});
    ui_->rgFormPrint->setItemIndex(0);
    ui_->gbTitle->setTitle(bracketed(10, QStringLiteral("제목")));
    ui_->pnlMainTitle->setText(message(152, QStringLiteral("제목")));
    ui_->pnlSubTitle->setText(message(153, QStringLiteral("부제목")));
    ui_->gbFont->setTitle(bracketed(51, QStringLiteral("폰트")));
    ui_->rgPrintOrientation->setTitle(bracketed(154, QStringLiteral("방향")));
    ui_->rgPrintOrientation->setColumns(3);
    ui_->rgPrintOrientation->setItems({message(155, QStringLiteral("자동")), message(156, QStringLiteral("좁게")),
                                       message(157, QStringLiteral("넓게"))});
    ui_->rgPrintOrientation->setItemIndex(0);
    ui_->gbElse->setTitle(bracketed(47, QStringLiteral("옵션")));
    ui_->chkPrintLineNo->setText(message(158, QStringLiteral("줄번호 출력")));
    ui_->chkColorPrint->setText(message(159, QStringLiteral("칼라 출력")));
    ui_->chkOnePaper->setText(message(160, QStringLiteral("현재 페이지만 출력")));
    ui_->chkReversePrint->setText(message(161, QStringLiteral("마지막 장부터 출력")));
    ui_->chkPartLine->setText(message(162, QStringLiteral("구분선 출력")));
    ui_->gbMargin->setTitle(bracketed(163, QStringLiteral("여백")));
    ui_->pnlMarginTop->setText(withUnit(164, QStringLiteral("상단여백")));
    ui_->pnlMarginLeft->setText(withUnit(165, QStringLiteral("왼쪽여백")));
    ui_->pnlMarginBotton->setText(withUnit(166, QStringLiteral("바닥여백")));
    ui_->pnlMarginLine->setText(withUnit(167, QStringLiteral("줄간격")));
    ui_->btnPreview->setText(message(48, QStringLiteral("미리보기")));
    ui_->btnPrint->setText(message(46, QStringLiteral("출력")));
    ui_->btnClose->setText(message(7, QStringLiteral("닫기")));
}

void TfCommPrintSetting::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    try {
        FormShow();
    } catch (...) {
        // The dialog cannot work without its settings: it closes, and the entry reports why.
        showFailure_ = std::current_exception();
        // Queued, so reject runs from the dialog's event loop after showEvent has returned.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

void TfCommPrintSetting::FormShow()
{
    // A missing printer, or no default printer, disables Print but leaves Preview usable.
    if (!PrinterService::hasPrinters()) {
        TCommLogger::WarningMessage(message(142, QStringLiteral("프린터 없음")), this);
        ui_->btnPrint->setEnabled(false);
    }
    if (GetDefaultPrinterName().isEmpty()) {
        TCommLogger::WarningMessage(message(138, QStringLiteral("기본 프린터가 지정되어 있지 않습니다.")), this);
        ui_->btnPrint->setEnabled(false);
    }
    // Read comes before ShowRememberedFont, which reads the font back, and before the first paint,
    // which should use the remembered values.
    lastData_->Read();
    ShowRememberedFont();
    // The column rows must exist before the first paint, since Options reads each row's width
    // cell.
    LoadColumnSettings();
    UpdatePreviewPage();
    // The range boxes hold four digits as designed; a larger table lifts their top to its record
    // count, so it prints whole by default and its end can be typed back in.
    const int records = ColsInfo->RecordCount(dgList);
    for (QSpinBox *spin : {ui_->StartLine, ui_->FinishLine})
        spin->setMaximum(std::max(spin->maximum(), records));
    // Example: with 12,000 records both boxes may now reach 12,000 and FinishLine takes it; a
    // changed value fires valueChanged, and OnPrintRangeChange repaints with the new range.
    ui_->FinishLine->setValue(records);
    // The range box is read back here; at 0 the user is warned and bSave stays false.
    if (ui_->FinishLine->value() == 0)
        TCommLogger::WarningMessage(message(139, QStringLiteral("출력할 내용이 없습니다.")), this);
    else
        bSave = true;
}

void TfCommPrintSetting::done(int result)
{
    // The remembered values are written before QDialog::done hides the dialog, on every way of
    // closing.
    Application::runHandled([this] { FormClose(); });
    QDialog::done(result);
}

void TfCommPrintSetting::FormClose()
{
    lastData_->Write();
}

void TfCommPrintSetting::ShowRememberedFont()
{
    // A family this machine lacks ("Tahoma") stays the choice: shown as typed, written back as
    // it is, and drawn by Qt in a substitute. Selecting item 0 instead would lose it.
    QComboBox *font = ui_->cbFont;
    const QString name = lastData_->Value(font);
    // A negative index means no listed family has this name.
    if (CommComponent->GetComboIndexByName(font, name, -1) < 0)
        silently(font, [&] { font->setEditText(name); });
}

void TfCommPrintSetting::FormDestroy()
{
    if (bSave)
        SaveColumnSettings();
}

void TfCommPrintSetting::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next control; no button is pressed by it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int TfCommPrintSetting::DefaultWidth(int row) const
{
    // Each list row's UserRole holds its model entry index, since unused or untitled entries leave
    // gaps between list rows and entries.
    return ColsInfo->LengthOf(ui_->chkList->item(row)->data(Qt::UserRole).toInt());
}

void TfCommPrintSetting::LoadColumnSettings()
{
    CheckListBox *list = ui_->chkList;
    QTableWidget *widths = ui_->vlWidth;
    // Both are emptied first, so a second call does not duplicate rows.
    list->clear();
    widths->setRowCount(0);
    for (int i = 0; i < ColsInfo->ColCount(); ++i) {
        const QString title = ColsInfo->TitleOf(i);
        // Only used, titled entries get a row; list and width table gain their rows together, so
        // the same row number means the same column in both.
        if (!ColsInfo->UseOf(i) || title.isEmpty())
            continue;
        const int row = list->addCheckItem(title);
        list->item(row)->setData(Qt::UserRole, i);
        widths->insertRow(row);
        auto *key = new QTableWidgetItem(title);
        // Titles are read-only; only the width column is edited.
        key->setFlags(key->flags() & ~Qt::ItemIsEditable);
        widths->setItem(row, 0, key);
        widths->setItem(row, 1, new QTableWidgetItem(QString::number(ColsInfo->LengthOf(i))));
    }

    IniDocument ini;
    // A Print.ini that cannot be read throws, which showEvent turns into closing the dialog.
    loadPrintIni(ini, PrintIniPath(), "LoadColumnSettings");
    int counted = 0;
    if (ini.hasSection(sIniSectionName_)) {
        for (int row = 0; row < list->count(); ++row) {
            bool found = false;
            // Looked up by column title within the section; found tells a missing key apart from
            // an empty value.
            const QString value = ini.value(sIniSectionName_, list->item(row)->text(), QString(), &found);
            if (!found) {
                // A column new since the last print (a branch added) prints with its default.
                list->setChecked(row, true);
            } else if (value.isEmpty() || value == QLatin1String("0")) {
                // An empty or "0" stored width means the column was off at the last save.
                list->setChecked(row, false);
                widths->item(row, 1)->setText(QStringLiteral("0"));
            } else {
                list->setChecked(row, true);
                widths->item(row, 1)->setText(value);
                // Counts only columns switched on with a stored width.
                ++counted;
            }
        }
    }
    // With no stored column on, whether the section is missing or holds only zeros, every column
    // is ticked again: a section with each title at "0" prints all columns at their default
    // widths.
    if (counted == 0) {
        for (int row = 0; row < list->count(); ++row) {
            list->setChecked(row, true);
            // Widths taken from the model are kept; only cells at "0" get the default.
            if (widths->item(row, 1)->text() == QLatin1String("0"))
                widths->item(row, 1)->setText(QString::number(DefaultWidth(row)));
        }
    }
}

void TfCommPrintSetting::SaveColumnSettings()
{
    const QString path = PrintIniPath();
    IniDocument ini;
    loadPrintIni(ini, path, "SaveColumnSettings");
    for (int row = 0; row < ui_->chkList->count(); ++row) {
        const QString title = ui_->chkList->item(row)->text();
        // Titles the model lacks are skipped, and keys in the file for other titles are not
        // touched here.
        if (ColsInfo->IndexOfTitle(dgList, title) < 0)
            continue;
        QTableWidgetItem *width = ui_->vlWidth->item(row, 1);
        // An emptied cell becomes "0" in the table as well as in the file.
        if (width->text().isEmpty())
            width->setText(QStringLiteral("0"));
        // Unticked columns are stored as "0", which LoadColumnSettings reads back as unticked.
        ini.setValue(sIniSectionName_, title, ui_->chkList->checked(row) ? width->text() : QStringLiteral("0"));
    }
    // Written to the same path it was read from.
    ini.save(path);
}

PrintOptions TfCommPrintSetting::Options() const
{
    PrintOptions o;
    o.idxFontSize = ui_->TextFontSize->currentIndex();
    // The combo's text as a number, 0 when it is not one; the index is kept too, for ScaleFactor.
    o.TextFsize = CleanStrToIntDef(ui_->TextFontSize->currentText(), 0);
    o.FontName = ui_->cbFont->currentText();
    o.MainTit = ui_->MainTitle->text();
    o.MainTitFsize = ui_->MainTitleFontSize->value();
    o.SubTit = ui_->SubTitle->text();
    o.SubTitFsize = ui_->SubTitleFontSize->value();
    o.SubScp = SubScript;
    o.BotTitle = ui_->BottomTitle->text();
    o.ProgName = ui_->ProgramName->text();
    o.stLine = ui_->StartLine->value();
    o.fiLine = ui_->FinishLine->value();
    o.FormPnt = ui_->rgFormPrint->itemIndex();
    o.PrintOrient = ui_->rgPrintOrientation->itemIndex();
    o.NumPrintChk = ui_->chkPrintLineNo->isChecked();
    o.ColPrintChk = ui_->chkColorPrint->isChecked();
    o.OnePapChk = ui_->chkOnePaper->isChecked();
    o.BakPapChk = ui_->chkReversePrint->isChecked();
    o.ParLineChk = ui_->chkPartLine->isChecked();
    o.ParLine = ui_->PartLineEdit->value();
    o.TopMarg = ui_->TopMargin->value();
    o.LeftMarg = ui_->LeftMargin->value();
    o.BotMarg = ui_->BottomMargin->value();
    o.LineSpc = ui_->LineSpace->value();
    for (int row = 0; row < ui_->chkList->count(); ++row) {
        const QListWidgetItem *item = ui_->chkList->item(row);
        // Each column carries its title, tick, width text and model entry index, in list order.
        o.Columns.push_back({item->text(), ui_->chkList->checked(row), ui_->vlWidth->item(row, 1)->text(),
                             item->data(Qt::UserRole).toInt()});
    }
    return o;
}

void TfCommPrintSetting::UpdatePreviewPage()
{
    // Nothing paints before Run sets ColsInfo, so signals fired while the form is built do no
    // work.
    if (!ColsInfo)
        return;
    // F_ is recomputed from the size index on each paint; ScaleFactor also receives the old value.
    F_ = TCommPrintLayout::ScaleFactor(ui_->TextFontSize->currentIndex(), F_);
    TCommPrintLayout::PaintGrid(ui_->TempPreview->pages(), Options(), F_, *ColsInfo, dgList,
                                QDateTime::currentDateTime());
}

void TfCommPrintSetting::RefreshPreview()
{
    UpdatePreviewPage();
}

void TfCommPrintSetting::cbFontClick()
{
    RefreshPreview();
}

void TfCommPrintSetting::OnPrintRangeChange(QSpinBox *spin)
{
    // A typed edit in either box turns off correction for the rest of the dialog; a missing model
    // does too.
    if (startEdited_ || finishEdited_ || !ColsInfo)
        return;
    QSpinBox *start = ui_->StartLine;
    QSpinBox *finish = ui_->FinishLine;
    silently(spin, [&] {
        // Only the tool tip "Start" marks the start box; any other box is treated as the finish
        // box.
        if (spin->toolTip() == QLatin1String("Start")) {
            if (start->value() < 0)
                start->setValue(0);
            // Example: a start of 50 with a finish of 40 is pulled back to 40.
            if (start->value() > finish->value())
                start->setValue(finish->value());
        } else {
            if (finish->value() < start->value())
                finish->setValue(start->value());
            // Example: with 30 data rows, a finish of 35 is lowered to 30.
            if (finish->value() > ColsInfo->RecordCount(dgList))
                finish->setValue(ColsInfo->RecordCount(dgList));
        }
    });
    // One repaint after the correction.
    UpdatePreviewPage();
}

void TfCommPrintSetting::chkListClickCheck(int row)
{
    const bool checked = ui_->chkList->checked(row);
    // Ticking restores the model's default width, not a width typed earlier; unticking writes "0".
    ui_->vlWidth->item(row, 1)->setText(checked ? QString::number(DefaultWidth(row)) : QStringLiteral("0"));
}

void TfCommPrintSetting::btnPreviewClick()
{
    // Kept so tmRetryTimer repeats the same action.
    lastBtnIsPreview_ = true;
    UpdatePreviewPage();
    // The full preview shares this form's model and grid, so its cursor moves the same dataset;
    // its valFontItem starts at 0 and BuildPreview computes it.
    TfPrintPrev preview(this);
    preview.Options = Options();
    preview.ColsInfo = ColsInfo;
    preview.dgList = dgList;
    preview.exec();
}

void TfCommPrintSetting::btnPrintClick()
{
    lastBtnIsPreview_ = false;
    // Repainted from the current controls first, so the printed pages match the options now shown.
    UpdatePreviewPage();
    PageStore &pages = ui_->TempPreview->pages();
    // Every page, from 1 through the last.
    PrinterService::instance().print(pages, 1, pages.TotalPages());
}

void TfCommPrintSetting::btnCloseClick()
{
    // Saved here on the close button; Run saves them again after exec returns.
    if (bSave)
        SaveColumnSettings();
    // The size goes back to its default index without a refresh before the dialog closes.
    silently(ui_->TextFontSize, [this] { ui_->TextFontSize->setCurrentIndex(kDefaultTextSizeIndex); });
    close();
}

void TfCommPrintSetting::tmRetryTimer()
{
    // Stopped first so one timeout repeats the action once.
    tmRetry_->stop();
    if (lastBtnIsPreview_)
        btnPreviewClick();
    else
        btnPrintClick();
}
