#include "app/AppStartUp.h"
#include "data/ufCommPrintPrev.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/PageView.h"
#include "platform/ui/PrinterService.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFiles.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// A table of `rows` goods on a grid, its column model, and a preview form filled as the
// setting form fills it.
struct PreviewFixture
{
    explicit PreviewFixture(int rows)
    {
        table.addField(QStringLiteral("CODE"), ftString, 10);
        table.addField(QStringLiteral("NAME"), ftString, 40);
        table.createDataSet();
        for (int i = 1; i <= rows; ++i) {
            table.append();
            table.fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("C%1").arg(i));
            table.fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("재고 상품 %1").arg(i));
            table.post();
        }
        grid.setDataSet(&table);
        grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Code"), 80);
        grid.addColumn(QStringLiteral("NAME"), QStringLiteral("GoodsName"), 160);
        cols.SetSkipFirstLine(false);
        cols.Initialize(&grid, &table);
        form = std::make_unique<TfPrintPrev>();
        form->ColsInfo = &cols;
        form->dgList = &grid;
        form->Options.MainTit = QStringLiteral("Goods Stock List");
        form->Options.fiLine = rows;
        for (int i = 0; i < cols.ColCount(); ++i)
            form->Options.Columns.push_back({cols.TitleOf(i), true, QString::number(cols.LengthOf(i)), i});
    }

    void show()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    PageView *view() const { return form->FilePreview(); }
    void click(const char *button) const
    {
        auto *b = form->findChild<QAbstractButton *>(QLatin1String(button));
        QVERIFY2(b, button);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    bool enabled(const char *button) const
    {
        return form->findChild<QAbstractButton *>(QLatin1String(button))->isEnabled();
    }
    QString printerName() const { return form->findChild<QLineEdit *>(QStringLiteral("edPrinterName"))->text(); }

    MemTable table;
    DbGrid grid;
    TCommPrintPreviewColumns cols;
    std::unique_ptr<TfPrintPrev> form;
};

int pdfPages(const QByteArray &pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

} // namespace

// The preview form on real widgets (offscreen), its boxes and file and printer dialogs answered
// by the recording dialogs service, errors through the program's exception barrier.
class TestCommPrintPrev : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void createWithoutDefaultPrinter();
    void onePageNavigation();
    void pagesAndTotalOnShow();
    void zoomButtons();
    void prnNames_data();
    void prnNames();
    void saveAndLoad();
    void badFileKeepsThePages();
    void failedPrintThenSetUpPrints();
    void setUpAndPrint();

private:
    std::unique_ptr<TestEnvironment> env_;
};

void TestCommPrintPrev::init()
{
    env_ = std::make_unique<TestEnvironment>();
    installExceptionHandler();
}

void TestCommPrintPrev::cleanup()
{
    Application::setExceptionHandler(nullptr);
    env_.reset();
}

// Runs first, while the process's printer is still untouched.
void TestCommPrintPrev::createWithoutDefaultPrinter()
{
    if (!PrinterService::defaultPrinterName().isEmpty())
        QSKIP("this machine has a default printer");
    PreviewFixture f(3);
    QCOMPARE(f.form->windowTitle(), QStringLiteral("미리보기"));
    QCOMPARE(f.form->findChild<QPushButton *>(QStringLiteral("btnSetupPrinter"))->text(),
             QStringLiteral("프린터 설정"));
    const auto &boxes = env_->dialogs().entries;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].type, MsgDlgType::Warning);
    QCOMPARE(boxes[0].text, QStringLiteral("기본 프린터가 지정되어 있지 않습니다."));
    QCOMPARE(f.printerName(), QStringLiteral("프린터 없음"));
    // The form still opens and shows its pages.
    f.show();
    QCOMPARE(f.view()->totalPages(), 1);
    QVERIFY(!f.form->BackPrint && !f.form->OnePaper);
}

void TestCommPrintPrev::onePageNavigation()
{
    PreviewFixture f(10);
    f.show();
    QCOMPARE(f.view()->currentPage(), 1);
    QCOMPARE(f.view()->totalPages(), 1);
    QSignalSpy moved(f.view(), &PageView::currentPageChanged);
    f.click("PriorPage");
    f.click("NextPage");
    QCOMPARE(moved.count(), 0);
    f.click("LastPage");
    QCOMPARE(f.view()->currentPage(), 1);
}

// The document is laid out once on show with its total on every page; the pages walk both ways.
void TestCommPrintPrev::pagesAndTotalOnShow()
{
    PreviewFixture f(100);
    f.show();
    QCOMPARE(f.view()->totalPages(), 3);
    auto hasText = [](const Page &page, const QString &text) {
        return std::any_of(page.begin(), page.end(), [&](const PageItem &i) { return i.text == text; });
    };
    QVERIFY(hasText(*f.view()->pages().page(1), QStringLiteral("# 1/ 3")));
    f.click("LastPage");
    QCOMPARE(f.view()->currentPage(), 3);
    QVERIFY(hasText(*f.view()->pages().page(3), QStringLiteral("# 3/ 3")));
    f.click("NextPage");
    QCOMPARE(f.view()->currentPage(), 3);
    f.click("PriorPage");
    QCOMPARE(f.view()->currentPage(), 2);
    f.click("FirstPage");
    QCOMPARE(f.view()->currentPage(), 1);
}

void TestCommPrintPrev::zoomButtons()
{
    PreviewFixture f(3);
    f.show();
    QCOMPARE(f.view()->zoomState(), PageView::ZoomToWidth);
    QVERIFY(f.enabled("Zoom100"));
    f.click("Zoom100");
    QCOMPARE(f.view()->zoomState(), PageView::ZoomToFit);
    QVERIFY(!f.enabled("Zoom100"));

    // ZoomIn makes the page smaller, down to the least zoom, and is then disabled.
    f.view()->setZoom(30);
    QVERIFY(f.enabled("Zoom100"));
    f.click("ZoomIn");
    QCOMPARE(f.view()->zoom(), 20);
    f.click("ZoomIn");
    QCOMPARE(f.view()->zoom(), PageView::kZoomMin);
    QVERIFY(!f.enabled("ZoomIn"));
    f.form->findChild<QToolButton *>(QStringLiteral("ZoomIn"))->click(); // disabled: nothing
    QCOMPARE(f.view()->zoom(), PageView::kZoomMin);

    // ZoomOut makes it larger, up to the most.
    f.view()->setZoom(PageView::kZoomMax - PageView::kZoomStep);
    QVERIFY(f.enabled("ZoomIn"));
    f.click("ZoomOut");
    QCOMPARE(f.view()->zoom(), PageView::kZoomMax);
    QVERIFY(!f.enabled("ZoomOut"));
}

void TestCommPrintPrev::prnNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no dot") << "report"
                            << "report.prn";
    QTest::newRow("own extension") << "report.txt"
                                   << "report.txt";
    QTest::newRow("dotted folder") << "my.docs/report"
                                   << "my.docs/report.prn";
}

// Saved under the name the dialog gave, ".prn" added where the file name has no dot.
void TestCommPrintPrev::prnNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("my.docs")));
    PreviewFixture f(3);
    f.show();
    env_->dialogs().paths << dir.filePath(chosen);
    f.click("SaveToFile");
    QVERIFY2(QFile::exists(dir.filePath(saved)), qPrintable(saved));
    const auto &last = env_->dialogs().entries.last();
    QCOMPARE(last.kind, RecordingDialogService::Kind::SaveFileChoice);
    QCOMPARE(last.filter, QStringLiteral("PRN Files (*.prn);;All Files (*.*)"));
    QCOMPARE(TfPrintPrev::WithPrnExtension(chosen), saved);
}

// Loaded pages replace the view's, orientation included, and equal the saved ones; the form's
// fields stay as they were. A cancelled dialog does nothing.
void TestCommPrintPrev::saveAndLoad()
{
    QTemporaryDir dir;
    PreviewFixture saved(60);
    saved.form->Options.PrintOrient = 2;
    saved.show();
    env_->dialogs().paths << dir.filePath(QStringLiteral("report"));
    saved.click("SaveToFile");

    PreviewFixture loaded(5);
    loaded.show();
    QCOMPARE(loaded.view()->totalPages(), 1);
    loaded.click("LoadFromFile"); // nothing queued: cancelled
    QCOMPARE(loaded.view()->totalPages(), 1);
    env_->dialogs().paths << dir.filePath(QStringLiteral("report.prn"));
    loaded.click("LoadFromFile");
    PageStore &a = saved.view()->pages();
    PageStore &b = loaded.view()->pages();
    QCOMPARE(b.orientation(), PageStore::Landscape);
    QCOMPARE(b.TotalPages(), a.TotalPages());
    for (int p = 1; p <= a.TotalPages(); ++p) {
        QCOMPARE(*b.page(p), *a.page(p));
        QCOMPARE(b.renderPage(p, 72), a.renderPage(p, 72));
    }
    QCOMPARE(loaded.view()->currentPage(), 1);
    QCOMPARE(loaded.form->Options.fiLine, 5);
    QCOMPARE(loaded.form->Options.PrintOrient, 0);
}

// A bad file is refused with its reason shown by the exception barrier; the form and its pages
// stay.
void TestCommPrintPrev::badFileKeepsThePages()
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.prn"));
    writeBytes(bad, QByteArray("not pages at all"));
    PreviewFixture f(100);
    f.show();
    const Page before = *f.view()->pages().page(2);
    env_->dialogs().entries.clear();
    env_->dialogs().paths << bad;
    f.click("LoadFromFile");
    const auto &boxes = env_->dialogs().entries;
    QCOMPARE(boxes.size(), 2); // the file dialog, then the error
    QCOMPARE(boxes[1].text, QStringLiteral("Cannot load pages from \"%1\": not a saved page file.").arg(bad));
    QVERIFY(f.form->isVisible());
    QCOMPARE(f.view()->totalPages(), 3);
    QCOMPARE(*f.view()->pages().page(2), before);
}

// Without a printer the first print fails with a box; the set-up then still takes the PDF file
// and the next print writes it (a QPrinter left active by the failure ignored the set-up).
void TestCommPrintPrev::failedPrintThenSetUpPrints()
{
    if (!PrinterService::defaultPrinterName().isEmpty())
        QSKIP("this machine has a default printer");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("after.pdf"));
    PreviewFixture f(100);
    f.show();
    QCOMPARE(f.printerName(), QStringLiteral("프린터 없음"));
    env_->dialogs().entries.clear();
    f.click("PrintAllPage");
    const auto &boxes = env_->dialogs().entries;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QStringLiteral("Cannot start printing on \"프린터 없음\"."));

    env_->dialogs().printerChoices << RecordingDialogService::PrinterChoice{QString(), pdf};
    f.click("btnSetupPrinter");
    QCOMPARE(f.printerName(), QStringLiteral("after.pdf"));
    f.click("PrintAllPage");
    QCOMPARE(boxes.size(), 2); // only the set-up dialog was added
    QCOMPARE(pdfPages(readBytes(pdf)), 3);
}

// The set-up shows the new printer and leaves the pages; printing goes to the chosen PDF.
void TestCommPrintPrev::setUpAndPrint()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stock.pdf"));
    PreviewFixture f(100);
    f.show();
    QSignalSpy rebuilt(&f.view()->pages(), &PageStore::pagesChanged);
    env_->dialogs().printerChoices << RecordingDialogService::PrinterChoice{QString(), pdf};
    f.click("btnSetupPrinter");
    QCOMPARE(f.printerName(), QStringLiteral("stock.pdf"));
    QCOMPARE(rebuilt.count(), 0);

    f.click("PrintAllPage");
    QByteArray bytes = readBytes(pdf);
    QVERIFY(bytes.startsWith("%PDF-"));
    QCOMPARE(pdfPages(bytes), 3);
    f.click("NextPage");
    f.click("PrintOnePage");
    QCOMPARE(pdfPages(readBytes(pdf)), 1);
}

// The program's own application object, whose event delivery holds the exception barrier.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestCommPrintPrev test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_commprintprev.moc"
