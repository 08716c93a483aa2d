/*
 * Drives the stock form's printer button end to end under Qt Test. A recording dialog service
 * captures message boxes and queued printer choices. Modal forms are answered by callbacks
 * registered with whenModalUp before the click that opens them. Afterwards the test checks the PDF
 * page count and the contents of Print.ini. init gives each test a fresh TestEnvironment whose
 * base directory holds an INI folder with a three-branch BranchViewer.Ini, and cleanup undoes this
 * in reverse order. The empty-table test expects one warning and no Print.ini, while the full test
 * merges 60 rows per branch and expects two printed pages.
 */
#include "app/AppStartUp.h"
#include "app/ufGoodsStockList.h"
#include "data/ufCommPrintPrev.h"
#include "data/ufCommPrintSetting.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/PageView.h"
#include "platform/ui/PrinterService.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// Branch names in branch-index order. The index picks the merged field name and the quantity
// multiplier, and the print test expects each name as a column header.
const QStringList kBranches{"Seoul Gangnam", "Busan Haeundae", "Daegu Dongseongno"};

// Counts page objects in raw PDF bytes. The negative lookahead keeps the "/Type /Pages" tree node
// from being counted, and Latin-1 decoding maps every byte to one character, so binary streams
// cannot break the match.
int pdfPages(const QByteArray &pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// Returns the text items of page p in stored order and skips every other item kind. Callers only
// test membership.
QStringList pageTexts(PageStore &pages, int p)
{
    QStringList texts;
    for (const PageItem &item : pages.recordPage(p)) {
        if (item.kind == PageItem::Text)
            texts << item.text;
    }
    return texts;
}

} // namespace

// The stock table's printer button, from the stock form through the print-setting form and the
// preview to a PDF file and INI/Print.ini; branch results merged in directly (no database).
class TestStockPrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptyTableSaysSo();
    void printerButtonEndToEnd();

private:
    void writeBranchIni();
    // Merges `rows` goods of the three branches into the form's table, as GO would.
    static void fillDemoRows(TfGoodsStockList &form, int rows);

    // Recreated for every test in init, so recorded dialogs and written files from one test never
    // reach the next.
    std::unique_ptr<TestEnvironment> env_;
};

void TestStockPrint::init()
{
    env_ = std::make_unique<TestEnvironment>();
    QVERIFY(env_->isValid());
    QVERIFY(QDir().mkpath(env_->baseDir() + "INI"));
    installExceptionHandler();
    writeBranchIni();
}

void TestStockPrint::cleanup()
{
    // Removes the handler installed in init before the environment it was set up with is
    // destroyed.
    Application::setExceptionHandler(nullptr);
    env_.reset();
}

void TestStockPrint::writeBranchIni()
{
    // Written with CRLF line ends and a UTF-8 BOM. BRANCHCOUNT matches the three sections, and
    // each section is numbered from 0, e.g. [BRANCH0] with CODE=B0 and NAME=Seoul Gangnam.
    QString text = QStringLiteral("[PREFER]\r\nINI_VERSION=\r\nGOODSCODE=m\r\nBRANCHCOUNT=3\r\n\r\n");
    for (int i = 0; i < kBranches.size(); ++i)
        text += QStringLiteral("[BRANCH%1]\r\nCODE=B%1\r\nNAME=%2\r\nDBIP=\r\nDBFILENAME=none.fdb\r\nYNUSE=1\r\n\r\n")
                    .arg(i)
                    .arg(kBranches[i]);
    QFile file(env_->baseDir() + "INI/BranchViewer.Ini");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("\xEF\xBB\xBF" + text.toUtf8());
}

// For each branch b, builds a CODE/NAME/STOCKQTY table of rows 1..rows and merges it into
// memReport under BranchFieldName(b). For row 7 the code is "100007" (a leading 1 plus five
// zero-padded digits), the name is names[7 % 5] + "7" and the quantities are 7, 14 and 21 across
// the three branches. Row 1 gives "Coca-Cola 500ml1" and row 2 gives "새우깡2", which the print test
// looks for on page 1.
void TestStockPrint::fillDemoRows(TfGoodsStockList &form, int rows)
{
    static const QStringList names{"녹차 500ml", "Coca-Cola 500ml", "새우깡", "Green Tea", "바나나우유"};
    for (int b = 0; b < kBranches.size(); ++b) {
        MemTable result;
        result.addField(QStringLiteral("CODE"), ftWideString, 20);
        result.addField(QStringLiteral("NAME"), ftWideString, 100);
        result.addField(QStringLiteral("STOCKQTY"), ftFloat);
        result.createDataSet();
        for (int i = 1; i <= rows; ++i) {
            result.append();
            result.fieldByName(QStringLiteral("CODE"))
                ->setAsString(QStringLiteral("1%1").arg(i, 5, 10, QLatin1Char('0')));
            result.fieldByName(QStringLiteral("NAME"))->setAsString(names[i % names.size()] + QString::number(i));
            result.fieldByName(QStringLiteral("STOCKQTY"))->setValue(i * (b + 1));
            result.post();
        }
        TfGoodsStockList::MergeBranchResult(form.memReport(), result, TfGoodsStockList::BranchFieldName(b),
                                            TfGoodsStockList::BranchFieldName(3));
    }
}

// With nothing merged the button is still enabled. A click must raise exactly one warning box with
// the fixed caption and text, and must not create Print.ini.
void TestStockPrint::emptyTableSaysSo()
{
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *button = form.findChild<QPushButton *>(QStringLiteral("btnToPrinter"));
    QVERIFY(button->isEnabled());
    QCOMPARE(button->size(), QSize(31, 29));
    QTest::mouseClick(button, Qt::LeftButton);
    const auto &boxes = env_->dialogs().entries;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].kind, RecordingDialogService::Kind::MessageBox);
    QCOMPARE(boxes[0].caption, QStringLiteral("Kavro2012BranchViewer - <WARNING>"));
    QCOMPARE(boxes[0].text, QStringLiteral("출력할 내용이 없습니다."));
    QVERIFY(!QFile::exists(env_->baseDir() + "INI/Print.ini"));
}

void TestStockPrint::printerButtonEndToEnd()
{
    // Fails rather than skips, because the demo names contain Hangul and the page texts are
    // compared against them.
    if (QFontDatabase::families(QFontDatabase::Korean).isEmpty())
        QFAIL("No font has Korean glyphs: install fonts-nanum (scripts/install-deps.sh does).");
    TfGoodsStockList form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Sixty rows per branch fill exactly two report pages, as the TotalPages and PDF page checks
    // expect.
    fillDemoRows(form, 60);
    // A cursor position set before printing. The final checks expect it back at 7 with controls
    // re-enabled after the print pass.
    form.memReport().setRecNo(7);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stock.pdf"));
    // One queued answer for the printer dialog: an empty printer name with output to the temporary
    // PDF. It is consumed when the preview's printer-setup button is clicked.
    env_->dialogs().printerChoices << RecordingDialogService::PrinterChoice{QString(), pdf};

    bool settingUp = false;
    bool previewed = false;
    // Registered before the click that opens the setting form. The preview callback is registered
    // inside it, before btnPreview is clicked. The preview runs printer setup, print all and close
    // in that order, and btnClose then ends the setting form so the outer click returns.
    whenModalUp<TfCommPrintSetting>(this, [&](TfCommPrintSetting &setting) {
        settingUp = true;
        QCOMPARE(setting.windowTitle(), QStringLiteral("Goods Stock List"));
        QCOMPARE(setting.parentWidget(), &form); // centred over the stock table
        QVERIFY(!setting.findChild<QToolButton *>(QStringLiteral("btnPrint"))->isEnabled());
        PageStore &pages = setting.TempPreview()->pages();
        QCOMPARE(pages.TotalPages(), 2);
        const QStringList texts = pageTexts(pages, 1);
        // Page 1 must carry the title, the "# 1/ 2" page counter, the fixed column headers and one
        // header per branch.
        for (const QString &text : QStringList{"Goods Stock List", "# 1/ 2", "Code", "GoodsName", "Sum"} + kBranches)
            QVERIFY2(texts.contains(text), qPrintable(text));
        QVERIFY(texts.contains(QStringLiteral("Coca-Cola 500ml1")));
        QVERIFY(texts.contains(QStringLiteral("새우깡2")));

        whenModalUp<TfPrintPrev>(this, [&](TfPrintPrev &preview) {
            previewed = true;
            QCOMPARE(preview.FilePreview()->totalPages(), 2);
            QVERIFY(pageTexts(preview.FilePreview()->pages(), 1).contains(QStringLiteral("# 1/ 2")));
            QTest::mouseClick(preview.findChild<QAbstractButton *>(QStringLiteral("btnSetupPrinter")), Qt::LeftButton);
            QTest::mouseClick(preview.findChild<QAbstractButton *>(QStringLiteral("PrintAllPage")), Qt::LeftButton);
            QTest::mouseClick(preview.findChild<QAbstractButton *>(QStringLiteral("PrintClose")), Qt::LeftButton);
        });
        QTest::mouseClick(setting.findChild<QToolButton *>(QStringLiteral("btnPreview")), Qt::LeftButton);
        QTest::mouseClick(setting.findChild<QToolButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
    });
    // As on a display without a window manager, no window is active when the button is clicked.
    QApplication::setActiveWindow(nullptr);
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("btnToPrinter")), Qt::LeftButton);
    // Clears the shared printer's output file, so later prints in the process are not sent to a
    // file that is deleted when dir leaves scope.
    PrinterService::instance().printer().setOutputFileName(QString());
    QVERIFY(settingUp);
    QVERIFY(previewed);

    // The warnings of a machine without printers, each once more from the preview form.
    QStringList warnings;
    // Only MessageDialog entries count. The first two come from the setting form, and the preview
    // form repeats them later, so only the first two are compared.
    for (const auto &box : env_->dialogs().entries) {
        if (box.kind == RecordingDialogService::Kind::MessageDialog)
            warnings << box.text;
    }
    QCOMPARE(warnings.mid(0, 2), (QStringList{"프린터 없음", "기본 프린터가 지정되어 있지 않습니다."}));

    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QCOMPARE(pdfPages(printed.readAll()), 2);

    QFile ini(env_->baseDir() + "INI/Print.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    // Print.ini must start with a UTF-8 BOM and hold a section named after the report title. That
    // section has one numeric entry per column, in column order.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes);
    QVERIFY2(QRegularExpression(QStringLiteral("\\[Goods Stock List\\]\r\nCode=\\d+\r\nGoodsName=\\d+\r\n"
                                               "Seoul Gangnam=\\d+\r\nBusan Haeundae=\\d+\r\nDaegu Dongseongno=\\d+\r\n"
                                               "Sum=\\d+\r\n"))
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("[fCommPrintSetting]\r\nCBFONT=Tahoma\r\n")));

    // The merged table's cursor and control state must be restored once printing finishes.
    QCOMPARE(form.memReport().recNo(), 7);
    QVERIFY(!form.memReport().controlsDisabled());
}

QTEST_MAIN(TestStockPrint)
#include "tst_stockprint.moc"
