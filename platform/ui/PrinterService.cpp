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

} // namespace

PrinterService::PrinterService() : printer_(makePrinter()) {}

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
    // Whatever happens, the printer is left ready for the next job.
    const auto usable = qScopeGuard([this] { keepUsable(); });
    QPainter painter;
    if (!painter.begin(printer_.get()))
        throw IoError(QStringLiteral("Cannot start printing on \"%1\".").arg(printerName()));
    bool printed = true;
    for (int p = from; p <= to && printed; ++p) {
        if (p > from)
            printed = printer_->newPage();
        if (printed)
            PageCanvas::paint(pages.recordPage(p), painter);
    }
    if (!painter.end() || !printed)
        throw IoError(
            QStringLiteral("Printing on \"%1\" failed: the printer did not take every page.").arg(printerName()));
}

// A QPrinter whose painter could not start stays "active" and ignores every later set-up, so
// after a failed job it is replaced by a fresh one with the same choices.
void PrinterService::keepUsable()
{
    if (printer_->printerState() != QPrinter::Active && printer_->printerState() != QPrinter::Error)
        return;
    auto fresh = makePrinter();
    fresh->setPrinterName(printer_->printerName());
    fresh->setOutputFormat(printer_->outputFormat());
    if (!printer_->outputFileName().isEmpty())
        fresh->setOutputFileName(printer_->outputFileName());
    fresh->setCopyCount(printer_->copyCount());
    fresh->setColorMode(printer_->colorMode());
    fresh->setDuplex(printer_->duplex());
    printer_ = std::move(fresh);
}

std::unique_ptr<QPrinter> PrinterService::makePrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(true);
    return printer;
}

QString PrinterService::defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

bool PrinterService::hasPrinters()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}
