#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>

class PageStore;
class QPrinter;
class QWidget;

// The program's printer: one QPrinter for the whole run (high resolution, A4, the full page
// as the page store's coordinates), so a printer or PDF file chosen in the set-up dialog stays
// chosen. It starts on the default printer when there is one; on Linux the set-up always offers
// "Print to File (PDF)".
class PrinterService
{
public:
    // Makes each printer the service holds, bare: the service puts A4 and the full page on the
    // first one, and every choice of the one before on each fresh one.
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;

    // A high-resolution QPrinter.
    static std::unique_ptr<QPrinter> highResolutionPrinter();

    PrinterService(); // on high-resolution printers
    explicit PrinterService(PrinterFactory makePrinter);
    ~PrinterService();
    PrinterService(const PrinterService &) = delete;
    PrinterService &operator=(const PrinterService &) = delete;

    // The process-wide service, made on first use and freed with the application object.
    static PrinterService &instance();

    QPrinter &printer() { return *printer_; }

    // The name shown for the current choice: the PDF file's name, else the printer's name,
    // else the text for no printer.
    QString printerName() const;
    void setNoPrinterText(const QString &text) { noPrinterText_ = text; }

    // The set-up dialog through the dialogs service; true when the user confirmed.
    bool setup(QWidget *parent);

    // Prints pages from..to of `pages` (recorded one at a time) in the document's orientation;
    // nothing when no page of the document lies in that range. A PDF file is written whole or
    // not at all. Raises IoError
    //   "Cannot start printing on "<name>"." when the printer cannot start (no printer, no file),
    //   "Printing on "<name>" failed: ..." when the printer refuses a page or the end,
    //   "Cannot print to "<file>": <cause>." when the PDF file cannot be written whole,
    // and passes on what recording a page raises. A printer job that fails after its start is
    // called off (QPrinter::abort) before its end. After any failure the printer takes the next
    // set-up and job with every choice made before.
    void print(PageStore &pages, int from, int to);

    // The system's default printer by name; "" when there is none.
    static QString defaultPrinterName();
    // Whether the system knows any printer at all.
    static bool hasPrinters();

private:
    void printToFile(PageStore &pages, int from, int to, QPageLayout::Orientation orientation);
    void printToPrinter(PageStore &pages, int from, int to, QPageLayout::Orientation orientation);
    void renewPrinter();

    PrinterFactory makePrinter_;
    std::unique_ptr<QPrinter> printer_;
    QString noPrinterText_ = QStringLiteral("No Printer");
};
