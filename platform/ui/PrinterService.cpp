#include "platform/ui/PrinterService.h"

#include "platform/core/Exception.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/PageStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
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

PrinterService::PrinterService() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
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
    printer_->setPageOrientation(pages.orientation() == PageStore::Landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(printer_.get()))
        throw IoError(QStringLiteral("Cannot start printing on \"%1\".").arg(printerName()));
    for (int p = from; p <= to; ++p) {
        if (p > from)
            printer_->newPage();
        PageCanvas::paint(pages.recordPage(p), painter);
    }
    painter.end();
}

QString PrinterService::defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

bool PrinterService::hasPrinters()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}
