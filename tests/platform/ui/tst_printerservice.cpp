#include "platform/core/Exception.h"
#include "platform/ui/PageStore.h"
#include "platform/ui/PrinterService.h"
#include "tests/support/RecordingDialogService.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <optional>
#include <sys/resource.h>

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
    void failedPrintLeavesThePrinterUsable();
    void unwritablePdf_data();
    void unwritablePdf();
};

void TestPrinterService::noPrinterNoFile()
{
    if (!PrinterService::defaultPrinterName().isEmpty())
        QSKIP("this machine has a default printer");
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // Back before the folder goes, also when a check fails.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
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

// A failed start must not leave the shared printer refusing the next set-up.
void TestPrinterService::failedPrintLeavesThePrinterUsable()
{
    if (!PrinterService::defaultPrinterName().isEmpty())
        QSKIP("this machine has a default printer");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("next.pdf"));
    ScopedRecordingDialogs dialogs;
    PrinterService service;
    PageStore pages;
    recordTwoPages(pages, PageStore::Portrait);
    QVERIFY_THROWS_EXCEPTION(IoError, service.print(pages, 1, 2));
    dialogs->printerChoices << RecordingDialogService::PrinterChoice{QString(), pdf};
    QVERIFY(service.setup(nullptr));
    QCOMPARE(service.printerName(), QStringLiteral("next.pdf"));
    service.print(pages, 1, 2);
    QCOMPARE(pdfPages(readBytes(pdf)), 2);
}

namespace {

// Lowers the process's file size limit for its lifetime; a write past it then fails with EFBIG
// instead of ending the process with SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

// Pages full of distinct text, so the PDF grows well past a few kilobytes.
void recordManyPages(PageStore &store, int total)
{
    store.BeginDoc();
    for (int p = 1; p <= total; ++p) {
        if (p > 1)
            store.NewPage();
        for (int row = 0; row < 40; ++row)
            store.Canvas().TextOut(1000, 2000 + 600 * row, QStringLiteral("재고 %1-%2 상품 이름").arg(p).arg(row));
    }
    store.EndDoc();
}

} // namespace

void TestPrinterService::unwritablePdf_data()
{
    QTest::addColumn<QString>("file"); // "" for a file in a temporary folder
    QTest::addColumn<bool>("limitSize");
    QTest::addColumn<QString>("cause");
    QTest::newRow("full device") << QStringLiteral("/dev/full") << false << QStringLiteral("No space left on device");
    QTest::newRow("file size limit") << QString() << true << QStringLiteral("File too large");
}

// A PDF that cannot be written whole is an error naming the file and the cause; a file already
// under the chosen name stays as it was, and the device stays a device.
void TestPrinterService::unwritablePdf()
{
    QFETCH(QString, file);
    QFETCH(bool, limitSize);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    if (file.isEmpty()) {
        file = dir.filePath(QStringLiteral("stock.pdf"));
        writeBytes(file, "earlier printout");
    }
    ScopedRecordingDialogs dialogs;
    dialogs->printerChoices << RecordingDialogService::PrinterChoice{QString(), file};
    PrinterService service;
    QVERIFY(service.setup(nullptr));
    PageStore pages;
    recordManyPages(pages, 60);
    try {
        std::optional<FileSizeLimit> limit;
        if (limitSize)
            limit.emplace(16 * 1024);
        service.print(pages, 1, 60);
        QFAIL("an unwritten PDF passed as printed");
    } catch (const IoError &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot print to \"%1\": %2.").arg(file, cause));
    }
    if (file.startsWith(QLatin1String("/dev/")))
        QVERIFY(!QFileInfo(file).isFile());
    else
        QCOMPARE(readBytes(file), QByteArray("earlier printout"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), file.startsWith(QLatin1String("/dev/")) ? 0 : 1);
}

QTEST_MAIN(TestPrinterService)
#include "tst_printerservice.moc"
