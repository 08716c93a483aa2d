#include "platform/ui/PrinterService.h"

#include "platform/core/Exception.h"
#include "platform/core/WholeFileWriter.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/PageStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <algorithm>

namespace {

std::unique_ptr<PrinterService> &theInstance()
{
    static std::unique_ptr<PrinterService> service;
    return service;
}

// Runs while the application object goes: the printer must not outlive it.
void freeInstance()
{
    theInstance().reset();
}

// Everything the user may choose in the set-up dialog. The printer or file comes first: a
// printer brings its own page defaults.
void copyChoices(const QPrinter &from, QPrinter &to)
{
    to.setPrinterName(from.printerName());
    to.setOutputFormat(from.outputFormat());
    if (!from.outputFileName().isEmpty())
        to.setOutputFileName(from.outputFileName());
    to.setPageLayout(from.pageLayout());
    to.setFullPage(from.fullPage());
    to.setResolution(from.resolution());
    to.setCollateCopies(from.collateCopies());
    to.setPageOrder(from.pageOrder());
    to.setCopyCount(from.copyCount());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
    to.setPaperSource(from.paperSource());
}

} // namespace

PrinterService::PrinterService() : PrinterService(highResolutionPrinter) {}

PrinterService::PrinterService(PrinterFactory makePrinter)
    : makePrinter_(std::move(makePrinter)), printer_(makePrinter_())
{
    printer_->setPageSize(QPageSize(QPageSize::A4));
    printer_->setFullPage(true);
}

PrinterService::~PrinterService() = default;

PrinterService &PrinterService::instance()
{
    if (!theInstance()) {
        theInstance() = std::make_unique<PrinterService>();
        qAddPostRoutine(freeInstance);
    }
    return *theInstance();
}

QString PrinterService::printerName() const
{
    if (!printer_->outputFileName().isEmpty())
        return QFileInfo(printer_->outputFileName()).fileName();
    if (!printer_->printerName().isEmpty())
        return printer_->printerName();
    return noPrinterText_;
}

bool PrinterService::setup(QWidget *parent)
{
    return DialogService::instance().printerSetup(*printer_, parent);
}

void PrinterService::print(PageStore &pages, int from, int to)
{
    from = std::max(from, 1);
    to = std::min(to, pages.TotalPages());
    if (from > to)
        return;
    const QPageLayout::Orientation orientation =
        pages.orientation() == PageStore::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty())
        printToFile(pages, from, to, orientation);
    else
        printToPrinter(pages, from, to, orientation);
}

void PrinterService::printToFile(PageStore &pages, int from, int to, QPageLayout::Orientation orientation)
{
    const QString fileName = printer_->outputFileName();
    const auto failed = [&fileName](const QString &cause) {
        return IoError(QStringLiteral("Cannot print to \"%1\": %2.").arg(fileName, cause));
    };
    WholeFileWriter file(fileName);
    if (!file.open())
        throw failed(file.errorString());
    {
        QPdfWriter pdf(file.device());
        pdf.setResolution(printer_->resolution());
        pdf.setPageLayout(QPageLayout(printer_->pageLayout().pageSize(), orientation, QMarginsF()));
        pdf.setCreator(QCoreApplication::applicationName());
        QPainter painter;
        if (!painter.begin(&pdf))
            throw failed(QStringLiteral("the PDF cannot be started"));
        for (int p = from; p <= to && !file.failed(); ++p) {
            if (p > from)
                pdf.newPage();
            PageCanvas::paint(pages.recordPage(p), painter);
        }
        painter.end();
    }
    if (!file.commit())
        throw failed(file.errorString());
}

void PrinterService::printToPrinter(PageStore &pages, int from, int to, QPageLayout::Orientation orientation)
{
    printer_->setPageOrientation(orientation);
    bool printed = false;
    const auto renew = qScopeGuard([&] {
        if (!printed)
            renewPrinter();
    });
    const auto refused = [this] {
        return IoError(
            QStringLiteral("Printing on \"%1\" failed: the printer did not take every page.").arg(printerName()));
    };
    // Each page is recorded before the printer is asked for it: a first page that cannot be
    // recorded starts no job, a later one adds no blank page.
    Page page = pages.recordPage(from);
    QPainter painter;
    if (!painter.begin(printer_.get()))
        throw IoError(QStringLiteral("Cannot start printing on \"%1\".").arg(printerName()));
    try {
        for (int p = from;; ++p) {
            PageCanvas::paint(page, painter);
            if (p == to)
                break;
            page = pages.recordPage(p + 1);
            if (!printer_->newPage())
                throw refused();
        }
    } catch (...) {
        // Nothing half-printed may go out: the job is called off before the painter ends it.
        printer_->abort();
        painter.end();
        throw;
    }
    if (!painter.end())
        throw refused();
    printed = true;
}

// A QPrinter whose painter could not start stays "active" and ignores every later set-up, and
// one whose job failed may be left in any state: after a failed job a fresh printer with every
// choice of the old one takes its place.
void PrinterService::renewPrinter()
{
    auto fresh = makePrinter_();
    copyChoices(*printer_, *fresh);
    printer_ = std::move(fresh);
}

std::unique_ptr<QPrinter> PrinterService::highResolutionPrinter()
{
    return std::make_unique<QPrinter>(QPrinter::HighResolution);
}

QString PrinterService::defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

bool PrinterService::hasPrinters()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}
