#include "platform/core/Exception.h"
#include "platform/ui/PageStore.h"
#include "platform/ui/PrinterService.h"
#include "tests/support/RecordingDialogService.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A printer driver that takes a job's start and may then refuse a new page or the end, as a
// real printer can (out of paper, a lost connection). No device here does that: without CUPS
// Qt has only its PDF engine, which takes every page and every end and cannot call a job off.
// It keeps what the dialog would set, and the calls it gets in order.
class FakePrintEngine : public QPaintEngine, public QPrintEngine
{
public:
    enum class Refuse { Nothing, NewPage, End };

    FakePrintEngine() : QPaintEngine(QPaintEngine::AllFeatures)
    {
        values_[PPK_PrinterName] = QStringLiteral("Fake Laser");
        values_[PPK_OutputFileName] = QString();
        values_[PPK_CopyCount] = 1;
        values_[PPK_CollateCopies] = true;
        values_[PPK_PageOrder] = QPrinter::FirstPageFirst;
        values_[PPK_ColorMode] = QPrinter::Color;
        values_[PPK_Duplex] = QPrinter::DuplexNone;
        values_[PPK_PaperSource] = QPrinter::Auto;
    }

    Refuse refuse = Refuse::Nothing;
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();

    bool begin(QPaintDevice *) override
    {
        *calls << QStringLiteral("begin");
        state_ = QPrinter::Active;
        return true;
    }
    bool end() override
    {
        *calls << QStringLiteral("end");
        const bool taken = state_ == QPrinter::Active && refuse != Refuse::End;
        state_ = QPrinter::Idle;
        return taken;
    }
    bool newPage() override
    {
        *calls << QStringLiteral("newPage");
        return refuse != Refuse::NewPage;
    }
    bool abort() override
    {
        *calls << QStringLiteral("abort");
        state_ = QPrinter::Aborted;
        return true;
    }
    QPrinter::PrinterState printerState() const override { return state_; }
    Type type() const override { return QPaintEngine::User; }

    using QPaintEngine::drawLines;
    using QPaintEngine::drawPolygon;
    using QPaintEngine::drawRects;
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawLines(const QLineF *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}

    void setProperty(PrintEnginePropertyKey key, const QVariant &value) override
    {
        switch (key) {
        case PPK_QPageLayout:
            layout_ = value.value<QPageLayout>();
            break;
        case PPK_QPageSize:
            layout_.setPageSize(value.value<QPageSize>());
            break;
        case PPK_Orientation:
            layout_.setOrientation(QPageLayout::Orientation(value.toInt()));
            break;
        case PPK_QPageMargins: {
            const auto margins = value.value<QPair<QMarginsF, QPageLayout::Unit>>();
            layout_.setUnits(margins.second);
            layout_.setMargins(margins.first);
            break;
        }
        case PPK_FullPage:
            layout_.setMode(value.toBool() ? QPageLayout::FullPageMode : QPageLayout::StandardMode);
            break;
        default:
            values_[key] = value;
        }
    }
    QVariant property(PrintEnginePropertyKey key) const override
    {
        switch (key) {
        case PPK_QPageLayout:
            return QVariant::fromValue(layout_);
        case PPK_QPageSize:
            return QVariant::fromValue(layout_.pageSize());
        case PPK_Orientation:
            return layout_.orientation();
        case PPK_QPageMargins:
            return QVariant::fromValue(qMakePair(layout_.margins(), layout_.units()));
        case PPK_FullPage:
            return layout_.mode() == QPageLayout::FullPageMode;
        default:
            return values_.value(key);
        }
    }
    int metric(QPaintDevice::PaintDeviceMetric id) const override
    {
        const int dpi = values_.value(PPK_Resolution, 300).toInt();
        const QRectF mm = layout_.fullRect(QPageLayout::Millimeter);
        switch (id) {
        case QPaintDevice::PdmWidth:
            return layout_.fullRectPixels(dpi).width();
        case QPaintDevice::PdmHeight:
            return layout_.fullRectPixels(dpi).height();
        case QPaintDevice::PdmWidthMM:
            return qRound(mm.width());
        case QPaintDevice::PdmHeightMM:
            return qRound(mm.height());
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY:
            return dpi;
        case QPaintDevice::PdmNumColors:
            return std::numeric_limits<int>::max();
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    QPrinter::PrinterState state_ = QPrinter::Idle;
    QPageLayout layout_{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()};
    QHash<PrintEnginePropertyKey, QVariant> values_;
};

// Made before the QPrinter part and freed after it, which may still reach its engine.
struct FakeEngineHolder
{
    std::unique_ptr<FakePrintEngine> engine = std::make_unique<FakePrintEngine>();
};

class FakePrinter : private FakeEngineHolder, public QPrinter
{
public:
    FakePrinter() : QPrinter(QPrinter::HighResolution) { setEngines(engine.get(), engine.get()); }
    FakePrintEngine &fake() const { return *engine; }
};

// Fake printers for a service: the first refuses as told, the ones after it take everything.
// `jobs` gets the calls of each printer made, in order; they outlive the printers.
PrinterService::PrinterFactory fakePrinters(std::vector<std::shared_ptr<QStringList>> &jobs,
                                            FakePrintEngine::Refuse refuse)
{
    return [&jobs, refuse] {
        auto printer = std::make_unique<FakePrinter>();
        printer->fake().refuse = jobs.empty() ? refuse : FakePrintEngine::Refuse::Nothing;
        jobs.push_back(printer->fake().calls);
        return printer;
    };
}

// Every choice of the set-up dialog as one text.
QString choicesOf(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    return QStringLiteral("%1 %2 %3 | %4 %5 %6 %7 mm | %8 dpi | collate %9 | order %10 | copies %11 | "
                          "colour %12 | duplex %13 | source %14 | %15 | %16")
        .arg(layout.pageSize().name())
        .arg(layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"))
        .arg(layout.mode() == QPageLayout::FullPageMode ? QStringLiteral("full page") : QStringLiteral("margins"))
        .arg(m.left())
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom())
        .arg(printer.resolution())
        .arg(printer.collateCopies())
        .arg(printer.pageOrder())
        .arg(printer.copyCount())
        .arg(printer.colorMode())
        .arg(printer.duplex())
        .arg(printer.paperSource())
        .arg(printer.outputFormat() == QPrinter::PdfFormat ? QStringLiteral("PDF") : QStringLiteral("native"))
        .arg(printer.printerName());
}

// Three pages; recording page `raising` raises (none when 0).
void setThreePages(PageStore &store, int raising = 0)
{
    store.setSource(3, [raising](int p) {
        if (p == raising)
            throw Exception(QStringLiteral("Page %1 cannot be laid out.").arg(p));
        Page page(1);
        page[0].kind = PageItem::Line;
        page[0].p1 = QPoint(1000, 1000 * p);
        page[0].p2 = QPoint(20000, 1000 * p);
        return page;
    });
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
    void failedJobKeepsEveryChoice_data();
    void failedJobKeepsEveryChoice();
    void failureAfterTheStart_data();
    void failureAfterTheStart();
    void unwritablePdf_data();
    void unwritablePdf();
    void pdfCutShort_data();
    void pdfCutShort();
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

void TestPrinterService::failedJobKeepsEveryChoice_data()
{
    QTest::addColumn<bool>("fake");
    QTest::newRow("no printer to start") << false;
    QTest::newRow("the end refused") << true;
}

// After a failed job a fresh printer takes the old one's place, with every choice made on it.
void TestPrinterService::failedJobKeepsEveryChoice()
{
    QFETCH(bool, fake);
    if (!fake && !PrinterService::defaultPrinterName().isEmpty())
        QSKIP("this machine has a default printer");
    std::vector<std::shared_ptr<QStringList>> jobs;
    const auto service = fake ? std::make_unique<PrinterService>(fakePrinters(jobs, FakePrintEngine::Refuse::End))
                              : std::make_unique<PrinterService>();
    QPrinter &chosen = service->printer();
    chosen.setPageSize(QPageSize(QPageSize::Letter));
    chosen.setPageMargins(QMarginsF(5, 6, 7, 8), QPageLayout::Millimeter);
    chosen.setResolution(600);
    chosen.setCollateCopies(false);
    chosen.setPageOrder(QPrinter::LastPageFirst);
    chosen.setCopyCount(3);
    chosen.setColorMode(QPrinter::GrayScale);
    chosen.setDuplex(QPrinter::DuplexLongSide); // the PDF printer has no duplex: it keeps "none"
    chosen.setPaperSource(QPrinter::Manual);
    const QString before = choicesOf(chosen);
    QVERIFY2(before.startsWith(QStringLiteral("Letter / ANSI A portrait full page | 5 6 7 8 mm | 600 dpi | collate 0 | "
                                              "order 1 | copies 3 | colour 0 |")),
             qPrintable(before));

    PageStore pages;
    setThreePages(pages);
    QVERIFY_THROWS_EXCEPTION(IoError, service->print(pages, 1, 3));
    if (fake)
        QCOMPARE(jobs.size(), size_t(2));
    QCOMPARE(service->printer().printerState(), QPrinter::Idle);
    QCOMPARE(choicesOf(service->printer()), before);
}

void TestPrinterService::failureAfterTheStart_data()
{
    using Refuse = FakePrintEngine::Refuse;
    QTest::addColumn<int>("refuse");  // FakePrintEngine::Refuse
    QTest::addColumn<int>("raising"); // the page whose recording raises, 0 for none
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("calls");
    const QString refused = QStringLiteral("Printing on \"Fake Laser\" failed: the printer did not take every page.");
    QTest::newRow("page 1 cannot be recorded")
        << int(Refuse::Nothing) << 1 << QStringLiteral("Page 1 cannot be laid out.") << QStringList();
    QTest::newRow("page 2 cannot be recorded")
        << int(Refuse::Nothing) << 2 << QStringLiteral("Page 2 cannot be laid out.")
        << QStringList{"begin", "abort", "end"};
    QTest::newRow("new page refused") << int(Refuse::NewPage) << 0 << refused
                                      << QStringList{"begin", "newPage", "abort", "end"};
    QTest::newRow("end refused") << int(Refuse::End) << 0 << refused
                                 << QStringList{"begin", "newPage", "newPage", "end"};
}

// A job that fails once the printer has started is called off before its end, so nothing
// half-printed goes out; the error says what failed, and the next job prints whole.
void TestPrinterService::failureAfterTheStart()
{
    QFETCH(int, refuse);
    QFETCH(int, raising);
    QFETCH(QString, error);
    QFETCH(QStringList, calls);
    std::vector<std::shared_ptr<QStringList>> jobs;
    PrinterService service(fakePrinters(jobs, FakePrintEngine::Refuse(refuse)));
    PageStore pages;
    setThreePages(pages, raising);
    try {
        service.print(pages, 1, 3);
        QFAIL("a failed job passed as printed");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), error);
    }
    QCOMPARE(*jobs.front(), calls);

    setThreePages(pages);
    service.print(pages, 1, 3);
    QCOMPARE(jobs.size(), size_t(2));
    QCOMPARE(*jobs.back(), (QStringList{"begin", "newPage", "newPage", "end"}));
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

// The message of what printing `pages` to the PDF file `file` raised, "<no error>" when none.
QString errorPrintingToPdf(PageStore &pages, const QString &file)
{
    PrinterService service;
    service.printer().setOutputFileName(file);
    try {
        service.print(pages, 1, pages.TotalPages());
    } catch (const Exception &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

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

void TestPrinterService::pdfCutShort_data()
{
    QTest::addColumn<QString>("document"); // "text": two pages of text, "line": one line
    QTest::addColumn<int>("cut");          // the file size limit: 0 one byte, 1 half the PDF, 2 one byte short
    QTest::addColumn<int>("raising");      // the page whose recording raises, 0 for none
    const char *const cuts[] = {"at the first byte", "half-way", "at the last byte"};
    for (const char *document : {"text", "line"}) {
        for (int cut = 0; cut < 3; ++cut)
            QTest::addRow("%s, cut %s", document, cuts[cut]) << QString::fromLatin1(document) << cut << 0;
    }
    QTest::newRow("page 2 cannot be recorded") << QStringLiteral("line") << -1 << 2;
}

// A PDF printed over an earlier file and cut short, by a file size limit (in a child process)
// or by a page that cannot be recorded, raises and leaves the earlier file byte for byte, with
// no temporary file beside it. The small PDFs are written only when the file is finished.
void TestPrinterService::pdfCutShort()
{
    QFETCH(QString, document);
    QFETCH(int, cut);
    QFETCH(int, raising);
    PageStore pages;
    if (raising > 0) {
        setThreePages(pages, raising);
    } else if (document == QLatin1String("text")) {
        recordTwoPages(pages, PageStore::Portrait);
    } else {
        pages.BeginDoc();
        pages.Canvas().MoveTo(1000, 1000);
        pages.Canvas().LineTo(2000, 1000);
        pages.EndDoc();
    }
    rlim_t limit = RLIM_INFINITY;
    if (cut >= 0) {
        QTemporaryDir scratch;
        const QString whole = scratch.filePath(QStringLiteral("whole.pdf"));
        QCOMPARE(errorPrintingToPdf(pages, whole), QStringLiteral("<no error>"));
        const auto size = static_cast<rlim_t>(QFileInfo(whole).size());
        QVERIFY(size > 2);
        limit = cut == 0 ? 1 : cut == 1 ? size / 2 : size - 1;
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stock.pdf"));
    writeBytes(file, "earlier printout");
    const QString error = inLimitedChild(limit, [&] { return errorPrintingToPdf(pages, file); });
    QCOMPARE(error,
             raising > 0 ? QStringLiteral("Page %1 cannot be laid out.").arg(raising)
                         : QStringLiteral("Cannot print to \"%1\": File too large.").arg(file));
    QCOMPARE(readBytes(file), QByteArray("earlier printout"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"stock.pdf"});
}

QTEST_MAIN(TestPrinterService)
#include "tst_printerservice.moc"
