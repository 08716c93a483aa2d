/*
 * Runs the modal full-page preview dialog. The constructor builds the form and ties each button,
 * both timers and the view's zoom signal to a handler, then FormCreate sets captions, warns about
 * a missing default printer and shows the printer name. The first show requested by the program
 * lays pages out from the public fields Options, valFontItem, ColsInfo and dgList into the view's
 * PageStore, which the paging, zoom, print and file handlers then act on. The two timers chain:
 * once the print timer fires it prints every page and starts the exit timer, which closes the
 * dialog.
 */
#include "data/ufCommPrintPrev.h"

#include "common/uCommLogger.h"
#include "common/uCommMessages.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/PageView.h"
#include "platform/ui/PrinterService.h"
#include "ui_ufCommPrintPrev.h"

#include <QDateTime>
#include <QFileInfo>
#include <QShowEvent>
#include <QTimer>
#include <cmath>

// Resources of a static library join the program only when asked for by name (outside any
// namespace: the macro declares the loader).
static void initPrintResources()
{
    Q_INIT_RESOURCE(printresources);
}

namespace {

// Both timers wait this many milliseconds once started; starting them is left to the caller
// through tmPrint() and tmExit().
constexpr int kTimerInterval = 10000;

QString message(int number, const QString &defaultText)
{
    // Every message here comes from category 0, with a built-in default text passed along.
    return CommMsg->MsgOfCate(0, number, defaultText);
}

} // namespace

const QString TfPrintPrev::kPrnFilter = QStringLiteral("PRN Files (*.prn);;All Files (*.*)");

TfPrintPrev::TfPrintPrev(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TfPrintPrev>()), tmPrint_(new QTimer(this)), tmExit_(new QTimer(this))
{
    // Registered before setupUi builds the form.
    initPrintResources();
    ui_->setupUi(this);
    tmPrint_->setObjectName(QStringLiteral("tmPrint"));
    tmExit_->setObjectName(QStringLiteral("tmExit"));
    for (QTimer *timer : {tmPrint_, tmExit_})
        timer->setInterval(kTimerInterval);
    Application::connectHandled(tmPrint_, &QTimer::timeout, this, &TfPrintPrev::tmPrintTimer);
    Application::connectHandled(tmExit_, &QTimer::timeout, this, &TfPrintPrev::tmExitTimer);

    const auto onClick = [this](QAbstractButton *button, void (TfPrintPrev::*handler)()) {
        Application::connectHandled(button, &QAbstractButton::clicked, this, handler);
    };
    onClick(ui_->PrintAllPage, &TfPrintPrev::PrintAllPageClick);
    onClick(ui_->PrintOnePage, &TfPrintPrev::PrintOnePageClick);
    onClick(ui_->SaveToFile, &TfPrintPrev::SaveToFileClick);
    onClick(ui_->LoadFromFile, &TfPrintPrev::LoadFromFileClick);
    onClick(ui_->FirstPage, &TfPrintPrev::FirstPageClick);
    onClick(ui_->PriorPage, &TfPrintPrev::PriorPageClick);
    onClick(ui_->NextPage, &TfPrintPrev::NextPageClick);
    onClick(ui_->LastPage, &TfPrintPrev::LastPageClick);
    onClick(ui_->ZoomIn, &TfPrintPrev::ZoomInClick);
    onClick(ui_->ZoomOut, &TfPrintPrev::ZoomOutClick);
    onClick(ui_->Zoom100, &TfPrintPrev::Zoom100Click);
    onClick(ui_->btnSetupPrinter, &TfPrintPrev::btnSetupPrinterClick);
    onClick(ui_->PrintClose, &TfPrintPrev::PrintCloseClick);
    // Keeps the zoom buttons' enabled state in step with the view whenever its zoom changes.
    Application::connectHandled(ui_->FilePreview, &PageView::zoomChanged, this, &TfPrintPrev::FilePreviewZoomChange);
    // Runs last, once the widgets and connections exist, since it writes to widgets and calls
    // FilePreviewZoomChange.
    FormCreate();
}

TfPrintPrev::~TfPrintPrev() = default;

PageView *TfPrintPrev::FilePreview() const
{
    return ui_->FilePreview;
}

void TfPrintPrev::FormCreate()
{
    OnePaper = false;
    BackPrint = false;
    setWindowTitle(message(48, QStringLiteral("미리보기")));
    ui_->btnSetupPrinter->setText(message(141, QStringLiteral("프린터 설정")));
    // Only a warning: the dialog still opens without a default printer.
    if (GetDefaultPrinterName().isEmpty())
        TCommLogger::WarningMessage(message(138, QStringLiteral("기본 프린터가 지정되어 있지 않습니다.")), this);
    PrinterService &printer = PrinterService::instance();
    printer.setNoPrinterText(message(142, QStringLiteral("프린터 없음")));
    ui_->edPrinterName->setText(printer.printerName());
    // Sets the zoom buttons' first enabled state from the view's starting zoom.
    FilePreviewZoomChange();
}

void TfPrintPrev::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Shows coming from the window system, such as a restore after minimizing, do not lay the
    // pages out again.
    if (!event->spontaneous())
        FormShow();
}

void TfPrintPrev::FormShow()
{
    BuildPreview();
    // Page numbers are 1-based.
    ui_->FilePreview->setCurrentPage(1);
}

void TfPrintPrev::BuildPreview()
{
    PageStore &pages = ui_->FilePreview->pages();
    // The scale is recomputed from the font size index before each layout; ScaleFactor also
    // receives the previous value.
    valFontItem = TCommPrintLayout::ScaleFactor(Options.idxFontSize, valFontItem);
    // Without a column model the view is emptied instead, so a dialog opened with no ColsInfo
    // shows no pages.
    if (!ColsInfo) {
        pages.Clear();
        return;
    }
    // The current time is taken once per layout and passed in for the page text.
    TCommPrintLayout::PaintGrid(pages, Options, valFontItem, *ColsInfo, dgList, QDateTime::currentDateTime());
}

void TfPrintPrev::done(int result)
{
    // Cleared on each way of closing, since accept, reject and close all end in done.
    BackPrint = false;
    OnePaper = false;
    QDialog::done(result);
}

void TfPrintPrev::FirstPageClick()
{
    ui_->FilePreview->setCurrentPage(1);
}

void TfPrintPrev::PriorPageClick()
{
    PageView *view = ui_->FilePreview;
    // Keeps the view from going below page 1.
    if (view->currentPage() > 1)
        view->setCurrentPage(view->currentPage() - 1);
}

void TfPrintPrev::NextPageClick()
{
    PageView *view = ui_->FilePreview;
    // Keeps the view from going past the last page.
    if (view->totalPages() > view->currentPage())
        view->setCurrentPage(view->currentPage() + 1);
}

void TfPrintPrev::LastPageClick()
{
    ui_->FilePreview->setCurrentPage(ui_->FilePreview->totalPages());
}

void TfPrintPrev::ZoomInClick()
{
    PageView *view = ui_->FilePreview;
    if (view->zoom() > PageView::kZoomMin)
        view->setZoom(view->zoom() - PageView::kZoomStep);
}

void TfPrintPrev::ZoomOutClick()
{
    PageView *view = ui_->FilePreview;
    if (view->zoom() < PageView::kZoomMax)
        view->setZoom(view->zoom() + PageView::kZoomStep);
}

void TfPrintPrev::Zoom100Click()
{
    ui_->FilePreview->setZoomState(PageView::ZoomToFit);
}

void TfPrintPrev::FilePreviewZoomChange()
{
    const PageView *view = ui_->FilePreview;
    // Zoom100 is disabled while the view already fits; each of the other two is disabled at the
    // bound its click tests.
    ui_->Zoom100->setEnabled(view->zoomState() != PageView::ZoomToFit);
    ui_->ZoomIn->setEnabled(view->zoom() > PageView::kZoomMin);
    ui_->ZoomOut->setEnabled(view->zoom() < PageView::kZoomMax);
}

void TfPrintPrev::PrintAllPageClick()
{
    PageView *view = ui_->FilePreview;
    // Pages 1 through totalPages, both included.
    PrinterService::instance().print(view->pages(), 1, view->totalPages());
}

void TfPrintPrev::PrintOnePageClick()
{
    PageView *view = ui_->FilePreview;
    // The current page as both first and last prints that page alone.
    PrinterService::instance().print(view->pages(), view->currentPage(), view->currentPage());
}

QString TfPrintPrev::WithPrnExtension(const QString &fileName)
{
    // Only the last path part is tested: "C:/my.dir/out" becomes "C:/my.dir/out.prn", while
    // "out.txt" keeps its own extension.
    if (QFileInfo(fileName).fileName().contains(QLatin1Char('.')))
        return fileName;
    return fileName + QStringLiteral(".prn");
}

void TfPrintPrev::SaveToFileClick()
{
    const QString chosen = DialogService::instance().chooseSaveFile(QString(), QString(), kPrnFilter);
    // An empty choice saves nothing.
    if (chosen.isEmpty())
        return;
    ui_->FilePreview->pages().SaveToFile(WithPrnExtension(chosen));
}

void TfPrintPrev::LoadFromFileClick()
{
    const QString chosen = DialogService::instance().chooseFile(QString(), QString(), kPrnFilter);
    if (chosen.isEmpty())
        return;
    ui_->FilePreview->pages().LoadFromFile(WithPrnExtension(chosen));
    // Back to page 1, since the loaded pages may be fewer than the current page number.
    ui_->FilePreview->setCurrentPage(1);
}

void TfPrintPrev::btnSetupPrinterClick()
{
    PrinterService &printer = PrinterService::instance();
    // The shown name changes only when setup reports success.
    if (printer.setup(this))
        ui_->edPrinterName->setText(printer.printerName());
}

void TfPrintPrev::PrintCloseClick()
{
    // On a QDialog, close goes through reject and so through done, which clears the flags.
    close();
}

void TfPrintPrev::tmPrintTimer()
{
    // Stopped first so a single timeout prints once, however long printing takes.
    tmPrint_->stop();
    CommLogger->msg(message(46, QStringLiteral("출력")));
    PrintAllPageClick();
    // The dialog then closes one interval after printing.
    tmExit_->start();
}

void TfPrintPrev::tmExitTimer()
{
    // Stopped first so the close runs once.
    tmExit_->stop();
    CommLogger->msg(message(7, QStringLiteral("닫기")));
    PrintCloseClick();
}

int TfPrintPrev::ZoomPageFactor(QSize preview, bool landscape)
{
    // A height of 300 pixels or less gives 0.
    if (preview.height() <= 300)
        return 0;
    // Example: 479 pixels high gives (479 - 79) * 0.089 = 35.6, rounded to 36, in portrait, and
    // (479 - 39) * 0.12 = 52.8, rounded to 53, in landscape.
    const double factor = landscape ? (preview.height() - 39) * 0.12 : (preview.height() - 79) * 0.089;
    return static_cast<int>(std::nearbyint(factor));
}

int TfPrintPrev::ZoomPageWidthFactor(QSize preview, bool landscape)
{
    // A width of 150 pixels or less gives 0.
    if (preview.width() <= 150)
        return 0;
    // Example: 510 pixels wide gives (510 - 110) * 0.127 = 50.8, rounded to 51, in portrait, and
    // (510 - 115) * 0.09 = 35.55, rounded to 36, in landscape.
    const double factor = landscape ? (preview.width() - 115) * 0.09 : (preview.width() - 110) * 0.127;
    return static_cast<int>(std::nearbyint(factor));
}
