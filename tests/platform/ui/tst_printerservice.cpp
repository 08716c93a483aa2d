#include "platform/core/Exception.h"
#include "platform/ui/PageStore.h"
#include "platform/ui/PrinterService.h"
#include "tests/support/RecordingDialogService.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Two pages, each with a line and a text.
void recordTwoPages(PageStore &store, PageStore::Orientation orientation)
{
    store.setOrientation(orientation);
    store.BeginDoc();
    for (int p = 1; p <= 2; ++p) {
        if (p > 1)
            store.NewPage();
        store.Canvas().TextOut(1000, 1000, QStringLiteral("페이지 %1").arg(p));
        store.Canvas().MoveTo(1000, 3000);
        store.Canvas().LineTo(20000, 3000);
    }
    store.EndDoc();
}

// Page objects of a PDF (the page tree's "/Pages" does not count).
int pdfPages(const QByteArray &pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// The size of the PDF's first page in points, as "595x842".
QString mediaBox(const QByteArray &pdf)
{
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 (\\d+)[.0-9]* (\\d+)"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? m.captured(1) + u'x' + m.captured(2) : QString();
}

} // namespace

// The printer service on this machine's Qt: no CUPS, so no printer; "Print to File (PDF)" as
// the set-up dialog chooses it, answered by the recording dialogs service.
class TestPrinterService : public QObject
{
    Q_OBJECT

private slots:
    void noPrinterNoFile();
    void printToPdf();
    void cancelledSetUpKeepsTheChoice();
};

void TestPrinterService::noPrinterNoFile()
{
    if (!PrinterService::defaultPrinterName().isEmpty())
        QSKIP("this machine has a default printer");
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    PrinterService service;
    PageStore pages;
    recordTwoPages(pages, PageStore::Portrait);
    QCOMPARE(service.printerName(), QStringLiteral("No Printer"));
    service.setNoPrinterText(QStringLiteral("프린터 없음"));
    try {
        service.print(pages, 1, 2);
        QFAIL("printing without a printer passed as done");
    } catch (const IoError &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot start printing on \"프린터 없음\"."));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    QDir::setCurrent(before);
}

void TestPrinterService::printToPdf()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    ScopedRecordingDialogs dialogs;
    dialogs->printerChoices << RecordingDialogService::PrinterChoice{QString(), pdf};
    PrinterService service;
    QVERIFY(service.setup(nullptr));
    QCOMPARE(dialogs->entries.size(), 1);
    QCOMPARE(dialogs->entries[0].kind, RecordingDialogService::Kind::PrinterSetup);
    QCOMPARE(service.printerName(), QStringLiteral("out.pdf"));

    PageStore pages;
    recordTwoPages(pages, PageStore::Portrait);
    service.print(pages, 1, 2);
    QByteArray bytes = readBytes(pdf);
    QVERIFY(bytes.startsWith("%PDF-"));
    QCOMPARE(pdfPages(bytes), 2);
    QCOMPARE(mediaBox(bytes), QStringLiteral("595x842")); // A4

    // The current page alone, and the orientation taken from the document at each print.
    recordTwoPages(pages, PageStore::Landscape);
    service.print(pages, 2, 2);
    bytes = readBytes(pdf);
    QCOMPARE(pdfPages(bytes), 1);
    QCOMPARE(mediaBox(bytes), QStringLiteral("842x595"));
}

void TestPrinterService::cancelledSetUpKeepsTheChoice()
{
    QTemporaryDir dir;
    ScopedRecordingDialogs dialogs;
    dialogs->printerChoices << RecordingDialogService::PrinterChoice{QString(), dir.filePath(QStringLiteral("a.pdf"))};
    PrinterService service;
    QVERIFY(service.setup(nullptr));
    QVERIFY(!service.setup(nullptr)); // nothing queued: the user cancelled
    QCOMPARE(service.printerName(), QStringLiteral("a.pdf"));
    QCOMPARE(service.printer().outputFormat(), QPrinter::PdfFormat);
}

QTEST_MAIN(TestPrinterService)
#include "tst_printerservice.moc"
