/*
 * Drives the print-setting form TfCommPrintSetting on real widgets over a DbGrid of goods. It
 * reads and writes INI/Print.ini in the test environment's folder, and the environment records the
 * message boxes and the printer set-up. Stock builds the table and grid. SettingForm sets up a
 * TCommPrintPreviewColumns without the first-line skip and hands it and the grid to a new form, as
 * PrintPreview does but without the modal loop. The tests then read the form's small preview pages
 * or print them to a PDF through the shared PrinterService printer. They cover captions, column
 * checks and widths loaded from and saved to Print.ini, the range boxes, paging and totals, which
 * controls repaint the preview, closing, an undecodable file and the remembered font. Each test
 * gets a fresh environment and exception handler from init, and cleanup removes both.
 */
#include "app/AppStartUp.h"
#include "data/uCommPrintLayout.h"
#include "data/ufCommPrintPrev.h"
#include "data/ufCommPrintSetting.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PageView.h"
#include "platform/ui/PrinterService.h"
#include "platform/ui/RadioGroup.h"
#include "tests/support/ModalDialogs.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// A goods table on a data grid: code, name and one value column per title given.
struct Stock
{
    // Value column c (from 0) is the integer field CURR(c+1), holding i + 100*(c+1) in row i: row
    // 1 has 101 in CURR1 and 201 in CURR2.
    Stock(int rows, const QStringList &valueTitles)
    {
        table.addField(QStringLiteral("CODE"), ftString, 10);
        table.addField(QStringLiteral("NAME"), ftWideString, 40);
        for (int c = 0; c < valueTitles.size(); ++c)
            table.addField(QStringLiteral("CURR%1").arg(c + 1), ftInteger);
        table.createDataSet();
        for (int i = 1; i <= rows; ++i) {
            table.append();
            // Codes are padded to at least three digits, so row 7 is C007 and row 60 is C060,
            // while row 12000 is C12000.
            table.fieldByName(QStringLiteral("CODE"))
                ->setAsString(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')));
            table.fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("재고 상품 %1").arg(i));
            for (int c = 0; c < valueTitles.size(); ++c)
                table.fieldByName(QStringLiteral("CURR%1").arg(c + 1))->setValue(i + 100 * (c + 1));
            table.post();
        }
        table.first();
        grid.setDataSet(&table);
        grid.addColumn(QStringLiteral("CODE"), QStringLiteral("Code"), 80);
        grid.addColumn(QStringLiteral("NAME"), QStringLiteral("GoodsName"), 160);
        for (int c = 0; c < valueTitles.size(); ++c)
            grid.addColumn(QStringLiteral("CURR%1").arg(c + 1), valueTitles[c], 60);
    }

    MemTable table;
    DbGrid grid;
};

// The setting form made and shown as the entry does, without its modal loop.
struct SettingForm
{
    explicit SettingForm(Stock &stock, const QString &title = QStringLiteral("Goods Stock List"))
    {
        // Without the skip every record counts, so a 60-row stock gives a finish line of 60.
        cols.SetSkipFirstLine(false);
        cols.Initialize(&stock.grid, &stock.table);
        form = std::make_unique<TfCommPrintSetting>();
        form->SetTitles(title, QString(), QString(), QString());
        form->dgList = &stock.grid;
        form->ColsInfo = &cols;
    }
    // The form goes first, while the column model it reaches through ColsInfo is still alive.
    ~SettingForm() { form.reset(); }

    void show()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    template <typename T>
    T *child(const char *name) const
    {
        // A missing control stops the whole run with its name, so a renamed widget is not mistaken
        // for a failed check.
        T *found = form->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    CheckListBox *list() const { return child<CheckListBox>("chkList"); }
    QTableWidget *widths() const { return child<QTableWidget>("vlWidth"); }
    PageStore &pages() const { return form->TempPreview()->pages(); }
    // Per column row: "checked width" or "- width".
    QStringList columns() const
    {
        QStringList rows;
        for (int r = 0; r < list()->count(); ++r)
            rows << (list()->checked(r) ? QStringLiteral("v ") : QStringLiteral("- ")) + widths()->item(r, 1)->text();
        return rows;
    }
    void click(const char *button) const { QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton); }

    TCommPrintPreviewColumns cols;
    std::unique_ptr<TfCommPrintSetting> form;
};

// The family the page's first text asks for.
QString firstFamily(const Page &page)
{
    for (const PageItem &item : page) {
        if (item.kind == PageItem::Text)
            return item.family;
    }
    return QString();
}

QStringList textsOf(const Page &page)
{
    QStringList texts;
    for (const PageItem &item : page) {
        if (item.kind == PageItem::Text)
            texts << item.text;
    }
    return texts;
}

QStringList pageTexts(PageStore &pages, int p)
{
    // Reads page p's laid-out items through recordPage and keeps only the text items.
    return textsOf(pages.recordPage(p));
}

int pdfPages(const QByteArray &pdf)
{
    // Counts "/Type /Page" objects in the PDF; the lookahead skips "/Type /Pages", the node of the
    // page tree, so only real pages count.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

// Presses the form's print button with a PDF file as the printer; the pages the file holds, or
// -1 when none was written.
int printedPdfPages(const SettingForm &f)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    // The shared printer writes to a file in a temporary folder that is removed when this function
    // returns.
    PrinterService::instance().printer().setOutputFileName(pdf);
    auto *print = f.child<QToolButton>("btnPrint");
    // The button is enabled first so the click reaches the form's print handler.
    print->setEnabled(true);
    QTest::mouseClick(print, Qt::LeftButton);
    // Clearing the output name keeps later tests from printing into the folder that is about to be
    // removed.
    PrinterService::instance().printer().setOutputFileName(QString());
    QFile file(pdf);
    // A file that was never written gives -1, which tells "nothing printed" apart from a count.
    return file.open(QIODevice::ReadOnly) ? pdfPages(file.readAll()) : -1;
}

} // namespace

// The print-setting form on real widgets (offscreen), its boxes and the printer set-up answered
// by the recording dialogs service, INI/Print.ini in the test environment's folder.
class TestCommPrintSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void captionsAndControls();
    void columnSettings_data();
    void columnSettings();
    void widthsOutOfRangePrintAtTheDefault();
    void checkClicksAndSaving();
    void sameTitleTwicePrintsEachColumn();
    void rangeSteps();
    void typedRangePrintsNoBlankRows();
    void largeTablePrintsWhole();
    void totalsFollowTheSpacing();
    void repaintTriggers_data();
    void repaintTriggers();
    void enterMovesFocus();
    void closingThroughTheFrameSaves();
    void undecodablePrintIni();
    void fontRememberedAndSubstituted();
    void absentFontWrittenBackUnchanged();

private:
    QString printIni() const { return env_->baseDir() + QStringLiteral("INI/Print.ini"); }
    void writePrintIni(const QByteArray &bytes);
    QString readPrintIni() const;

    std::unique_ptr<TestEnvironment> env_;
};

void TestCommPrintSetting::initTestCase()
{
    // The goods names are Korean, so without any Korean font the layout and rendering checks would
    // mean nothing; the run fails at once.
    if (QFontDatabase::families(QFontDatabase::Korean).isEmpty())
        QFAIL("No font has Korean glyphs: install fonts-nanum (scripts/install-deps.sh does).");
}

void TestCommPrintSetting::init()
{
    env_ = std::make_unique<TestEnvironment>();
    installExceptionHandler();
}

void TestCommPrintSetting::cleanup()
{
    Application::setExceptionHandler(nullptr);
    env_.reset();
}

void TestCommPrintSetting::writePrintIni(const QByteArray &bytes)
{
    // The INI folder is made first, since QFile does not create folders.
    QDir().mkpath(env_->baseDir() + QStringLiteral("INI"));
    QFile file(printIni());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString TestCommPrintSetting::readPrintIni() const
{
    QFile file(printIni());
    // A missing file reads as an empty string, which the contains() checks then fail on.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestCommPrintSetting::captionsAndControls()
{
    Stock stock(3, {"Seoul Gangnam"});
    SettingForm f(stock);
    TfCommPrintSetting &form = *f.form;
    QCOMPARE(form.objectName(), QStringLiteral("fCommPrintSetting"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Goods Stock List"));
    // The form is modal before it is shown; the tests show it without entering its loop.
    QVERIFY(form.isModal());
    f.show();
    QCOMPARE(form.size(), QSize(623, 426)); // everything fits
    QCOMPARE(form.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(f.child<QGroupBox>("gbRange")->title(), QStringLiteral("[출력범위]"));
    QCOMPARE(f.child<QLabel>("pnlMarginTop")->text(), QStringLiteral("상단여백(mm)"));
    QCOMPARE(f.child<RadioGroup>("rgPrintOrientation")->items(), (QStringList{"자동", "좁게", "넓게"}));
    QCOMPARE(f.child<RadioGroup>("rgPrintOrientation")->columns(), 3);
    QCOMPARE(f.child<QTabWidget>("PageControl1")->tabText(2), QStringLiteral("폭"));
    QCOMPARE(f.widths()->horizontalHeaderItem(0)->text(), QStringLiteral("필드"));
    QCOMPARE(f.child<QToolButton>("btnClose")->text(), QStringLiteral("닫기"));
    QCOMPARE(f.child<QComboBox>("TextFontSize")->currentText(), QStringLiteral("10"));
    QCOMPARE(f.child<QLineEdit>("ProgramName")->text(), QStringLiteral("Goods Stock List"));
    QVERIFY(!f.child<QCheckBox>("chkOnePaper")->isEnabled());
    QCOMPARE(f.child<QSpinBox>("BottomMargin")->minimum(), 1);
    // The form's image list holds two images, and its retry timer is idle with a 200 ms interval.
    QCOMPARE(form.Images().count(), 2);
    QVERIFY(!form.tmRetry()->isActive());
    QCOMPARE(form.tmRetry()->interval(), 200);
    // The Print.ini section name defaults to the title and is replaced by the fourth SetTitles
    // argument.
    QCOMPARE(form.IniSectionName(), QStringLiteral("Goods Stock List"));
    form.SetTitles("T", "", "", "mine");
    QCOMPARE(form.IniSectionName(), QStringLiteral("mine"));
}

void TestCommPrintSetting::columnSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("expected"); // Code, GoodsName, Seoul, Sum

    // Default widths: 80, 160 and 60 pixels in letters "A" of the grid's font.
    QTest::newRow("no file") << QByteArray() << QStringList{"v D0", "v D1", "v D2", "v D3"};
    // Keys are column titles in the section named after the form's title. Another section's keys,
    // or no file at all, leave every column checked at its default width.
    QTest::newRow("other section only") << QByteArray("[Other]\r\nCode=3\r\n")
                                        << QStringList{"v D0", "v D1", "v D2", "v D3"};
    // Every stored width being 0 counts as having no setting, so all columns come back checked at
    // the default.
    QTest::newRow("every column 0") << QByteArray("[Goods Stock List]\r\nCode=0\r\nGoodsName=0\r\nSeoul=0\r\nSum=0\r\n")
                                    << QStringList{"v D0", "v D1", "v D2", "v D3"};
    // Once any width is not 0, a 0 means unchecked with width 0.
    QTest::newRow("one column not 0") << QByteArray(
        "[Goods Stock List]\r\nCode=0\r\nGoodsName=33\r\nSeoul=0\r\nSum=0\r\n")
                                      << QStringList{"- 0", "v 33", "- 0", "- 0"};
    // An empty stored value unchecks like a 0, while Seoul=7 is used as stored.
    QTest::newRow("stored empty unchecks")
        << QByteArray("[Goods Stock List]\r\nCode=\r\nGoodsName=33\r\nSeoul=7\r\nSum=0\r\n")
        << QStringList{"- 0", "v 33", "v 7", "- 0"};
    // Seoul has no key in the section, so that column is new and comes back checked at its default
    // width while the others keep their stored values.
    QTest::newRow("a column new since: checked, default width")
        << QByteArray("[Goods Stock List]\r\nCode=0\r\nGoodsName=33\r\nSum=9\r\n")
        << QStringList{"- 0", "v 33", "v D2", "v 9"};
}

void TestCommPrintSetting::columnSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, expected);
    if (!ini.isEmpty())
        writePrintIni(ini);
    Stock stock(5, {"Seoul", "Sum"});
    SettingForm f(stock);
    f.show();
    for (int i = 0; i < 4; ++i)
        expected.replaceInStrings(QStringLiteral("D%1").arg(i), QString::number(f.cols.LengthOf(i)));
    QCOMPARE(f.columns(), expected);
}

// Widths from Print.ini that no column could have print at the column's default width; one
// typed with a leading blank is read as the number. The small preview lays the pages out.
void TestCommPrintSetting::widthsOutOfRangePrintAtTheDefault()
{
    // 2147483647, -2147483648 and 20000 cannot be widths of a column, so Code, GoodsName and Seoul
    // print at their default lengths.
    writePrintIni("[Goods Stock List]\r\nCode=2147483647\r\nGoodsName=-2147483648\r\nSeoul=20000\r\nSum=9\r\n");
    Stock stock(5, {"Seoul", "Sum"});
    SettingForm f(stock);
    f.show();
    // Sum's width is typed as " 12", which must be read as 12.
    f.widths()->item(3, 1)->setText(QStringLiteral(" 12"));
    const PrintOptions options = f.form->Options();
    const TCommPrintGeometry g =
        TCommPrintLayout(options, 0.2975, f.cols, &stock.grid, QDateTime(), f.pages().PageSize()).Geometry();
    // Each printed cell is 5 wider than its column's length, so Sum's typed 12 gives a 17-wide
    // cell.
    const std::vector<int> expected{f.cols.LengthOf(0) + 5, f.cols.LengthOf(1) + 5, f.cols.LengthOf(2) + 5, 12 + 5};
    QCOMPARE(g.cellWidth, expected);
    QCOMPARE(f.pages().TotalPages(), 1);
    QVERIFY(!f.pages().page(1)->empty());
}

void TestCommPrintSetting::checkClicksAndSaving()
{
    Stock stock(5, {"Seoul", "Sum"});
    SettingForm f(stock);
    f.show();
    // Seoul's width is typed as 21 first, to show that checking the column again does not bring
    // the typed value back.
    f.widths()->item(2, 1)->setText(QStringLiteral("21"));
    QSignalSpy repaints(&f.pages(), &PageStore::pagesChanged);

    // Unchecking by the user: width 0; checking again: the default width, not the typed one.
    f.list()->setCurrentRow(2);
    // Space on row 2 unchecks Seoul and its width becomes 0.
    QTest::keyClick(f.list(), Qt::Key_Space);
    QCOMPARE(f.columns().value(2), QStringLiteral("- 0"));
    QTest::keyClick(f.list(), Qt::Key_Space);
    QCOMPARE(f.columns().value(2), QStringLiteral("v ") + QString::number(f.cols.LengthOf(2)));
    // The third Space unchecks Seoul again, so it is saved as 0.
    QTest::keyClick(f.list(), Qt::Key_Space);
    // Check clicks never repaint the small preview.
    QCOMPARE(repaints.count(), 0);

    // GoodsName's emptied width is saved as 0.
    f.widths()->item(1, 1)->setText(QString());
    QVERIFY(f.form->SaveOnClose());
    // Closing hides the form and writes the section: Code and Sum at their default lengths,
    // GoodsName and Seoul at 0.
    f.click("btnClose");
    QVERIFY(!f.form->isVisible());
    QFile file(printIni());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The saved file must begin with exactly these three bytes.
    QVERIFY(file.peek(3) == "\xEF\xBB\xBF");
    const QString ini = readPrintIni();
    QVERIFY2(ini.contains(QStringLiteral("[Goods Stock List]\r\nCode=%1\r\nGoodsName=0\r\nSeoul=0\r\nSum=%2\r\n")
                              .arg(f.cols.LengthOf(0))
                              .arg(f.cols.LengthOf(3))),
             qPrintable(ini));
}

void TestCommPrintSetting::sameTitleTwicePrintsEachColumn()
{
    // Two value columns share the title Seoul; each must still print its own field's values.
    Stock stock(2, {"Seoul", "Seoul"});
    SettingForm f(stock);
    f.show();
    const QStringList texts = pageTexts(f.pages(), 1);
    // Row 1 holds 101 (CURR1) and 201 (CURR2), each column its own.
    QVERIFY(texts.contains(QStringLiteral("101")));
    QVERIFY(texts.contains(QStringLiteral("201")));
}

void TestCommPrintSetting::rangeSteps()
{
    Stock stock(60, {"Seoul"});
    SettingForm f(stock);
    f.show();
    auto *start = f.child<QSpinBox>("StartLine");
    auto *finish = f.child<QSpinBox>("FinishLine");
    // The finish box starts at the 60 records and cannot be stepped past them.
    QCOMPARE(finish->value(), 60);
    finish->stepBy(1);
    QCOMPARE(finish->value(), 60);
    finish->stepBy(-55);
    QCOMPARE(finish->value(), 5);
    // Start stops at the finish value 5; after both step down by 10, start and finish end at 0,
    // and the preview still lays out one page.
    start->stepBy(10);
    QCOMPARE(start->value(), 5);
    start->stepBy(-10);
    QCOMPARE(start->value(), 0);
    finish->stepBy(-10);
    QCOMPARE(finish->value(), 0);
    QCOMPARE(f.pages().TotalPages(), 1);
}

void TestCommPrintSetting::typedRangePrintsNoBlankRows()
{
    Stock stock(60, {"Seoul"});
    SettingForm f(stock);
    f.show();
    auto *finish = f.child<QSpinBox>("FinishLine");
    QSignalSpy repaints(&f.pages(), &PageStore::pagesChanged);
    // Typing 999 into the finish box is accepted as it stands and repaints nothing.
    finish->setFocus();
    finish->findChild<QLineEdit *>()->selectAll();
    QTest::keyClicks(finish, QStringLiteral("999"));
    QCOMPARE(finish->value(), 999);
    QCOMPARE(repaints.count(), 0); // nothing at all while a range box is typed into
    // The next repaint clamps to the 60 records: 47 and 13 rows, no page of blank rows.
    f.child<QSpinBox>("TopMargin")->setValue(14);
    f.child<QSpinBox>("TopMargin")->setValue(15);
    // Clamped to 60 records at 47 rows a page, the preview lays out 47 and 13 rows, and the last
    // code C060 is on page 2.
    QCOMPARE(f.pages().TotalPages(), 2);
    QVERIFY(pageTexts(f.pages(), 2).contains(QStringLiteral("C060")));
}

// A table past four digits of records prints whole by default: the range ends at its last
// record, and so does the printed file.
void TestCommPrintSetting::largeTablePrintsWhole()
{
    Stock stock(12000, {"Seoul"});
    SettingForm f(stock);
    f.show();
    auto *start = f.child<QSpinBox>("StartLine");
    auto *finish = f.child<QSpinBox>("FinishLine");
    // The 12000 records fit the range boxes whole, with the finish at the record count.
    QCOMPARE(finish->value(), 12000);
    finish->stepBy(1); // the range check keeps the end at the record count
    QCOMPARE(finish->value(), 12000);
    // From start 1, 11998 steps reach 11999, one below the finish, and stepping back returns start
    // to 1 so the whole table is laid out.
    start->stepBy(11998);
    QCOMPARE(start->value(), 11999);
    start->stepBy(-11998);

    // This is ceiling division: 255 pages of 47 rows hold 11985 records, and the last 15 need page
    // 256.
    const int total = (12000 + 46) / 47; // 47 rows a page
    QCOMPARE(f.pages().TotalPages(), total);
    const QStringList last = pageTexts(f.pages(), total);
    QVERIFY(last.contains(QStringLiteral("C12000")));
    // The last page holds the last code and the total, "# 256/ 256".
    QVERIFY(last.contains(QStringLiteral("# %1/ %1").arg(total)));

    // Printing writes the same 256 pages to the PDF.
    QCOMPARE(printedPdfPages(f), total);
}

void TestCommPrintSetting::totalsFollowTheSpacing()
{
    Stock stock(60, {"Seoul"});
    SettingForm f(stock);
    f.show();
    // At the default spacing 60 records take 2 pages of 47 and 13 rows, each page marked with its
    // number and the total.
    QCOMPARE(f.pages().TotalPages(), 2);
    QVERIFY(pageTexts(f.pages(), 1).contains(QStringLiteral("# 1/ 2")));
    f.child<QSpinBox>("LineSpace")->setValue(10); // 24 rows a page
    // At 24 rows a page, 60 records make pages of 24, 24 and 12, and every page's total changes to
    // 3.
    QCOMPARE(f.pages().TotalPages(), 3);
    for (int p = 1; p <= 3; ++p)
        QVERIFY(pageTexts(f.pages(), p).contains(QStringLiteral("# %1/ 3").arg(p)));

    // The form's own print: the small preview's pages, rendered afresh.
    QCOMPARE(printedPdfPages(f), 3);
    // Printing leaves the setting form open.
    QVERIFY(f.form->isVisible());
}

void TestCommPrintSetting::repaintTriggers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("repaints");
    // Changes to the rows down to the tab change repaint the small preview; typing a title or a
    // width and clicking a check do not.
    QTest::newRow("form mode") << "rgFormPrint" << true;
    QTest::newRow("orientation") << "rgPrintOrientation" << true;
    QTest::newRow("separator box") << "chkPartLine" << true;
    QTest::newRow("separator interval") << "PartLineEdit" << true;
    QTest::newRow("left margin") << "LeftMargin" << true;
    QTest::newRow("main title size") << "MainTitleFontSize" << true;
    QTest::newRow("text size") << "TextFontSize" << true;
    QTest::newRow("font click") << "cbFont" << true;
    QTest::newRow("tab change") << "PageControl1" << true;
    QTest::newRow("typing a title") << "MainTitle" << false;
    QTest::newRow("typing a width") << "vlWidth" << false;
    QTest::newRow("check click") << "chkList" << false;
}

void TestCommPrintSetting::repaintTriggers()
{
    QFETCH(QString, action);
    QFETCH(bool, repaints);
    Stock stock(5, {"Seoul"});
    SettingForm f(stock);
    f.show();
    QSignalSpy spy(&f.pages(), &PageStore::pagesChanged);
    QWidget *control = f.form->findChild<QWidget *>(action);
    QVERIFY(control);
    if (auto *group = qobject_cast<RadioGroup *>(control)) {
        // On the mark: a radio button takes clicks on its mark and text only.
        QTest::mouseClick(group->findChildren<QRadioButton *>().value(1), Qt::LeftButton, {}, QPoint(6, 10));
    } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
        QTest::mouseClick(check, Qt::LeftButton);
    } else if (auto *spin = qobject_cast<QSpinBox *>(control)) {
        spin->stepBy(1);
    } else if (action == QLatin1String("cbFont")) {
        auto *box = qobject_cast<QComboBox *>(control);
        // Activated is emitted for the current font, so the signal itself, not a change of family,
        // must trigger the repaint.
        emit box->activated(box->currentIndex());
    } else if (auto *box = qobject_cast<QComboBox *>(control)) {
        box->setFocus();
        // The Up key moves a size box to another entry.
        QTest::keyClick(box, Qt::Key_Up);
    } else if (auto *tabs = qobject_cast<QTabWidget *>(control)) {
        tabs->setCurrentIndex(1);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        QTest::keyClicks(edit, QStringLiteral("x"));
    } else if (auto *table = qobject_cast<QTableWidget *>(control)) {
        table->item(0, 1)->setText(QStringLiteral("30"));
    } else if (auto *list = qobject_cast<CheckListBox *>(control)) {
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Space);
    }
    // Passes only if some pagesChanged arrived exactly when a repaint is expected.
    QCOMPARE(spy.count() > 0, repaints);
}

void TestCommPrintSetting::enterMovesFocus()
{
    Stock stock(5, {"Seoul"});
    SettingForm f(stock);
    f.show();
    auto *title = f.child<QLineEdit>("MainTitle");
    title->setFocus();
    QVERIFY(title->hasFocus());
    // Return in the title box moves focus on. It must neither close the form nor leave any tool
    // button pressed.
    QTest::keyClick(title, Qt::Key_Return);
    QVERIFY(!title->hasFocus());
    QVERIFY(f.form->isVisible());
    for (QToolButton *button : f.form->findChildren<QToolButton *>())
        QVERIFY(!button->isDown());
}

void TestCommPrintSetting::closingThroughTheFrameSaves()
{
    Stock stock(5, {"Seoul"});
    stock.table.setRecNo(3);
    // Closes the dialog as soon as it is up as modal, through close() and not through a button,
    // while PrintPreview below runs its loop.
    whenModalUp<TfCommPrintSetting>(this, [](TfCommPrintSetting &dialog) { dialog.close(); });
    TfCommPrintSetting::PrintPreview(nullptr, &stock.grid, false, QStringLiteral("Goods Stock List"), QString(),
                                     QString(), QString());
    const QString ini = readPrintIni();
    // The frame close still saves both the column section and the form's font section.
    QVERIFY2(ini.contains(QStringLiteral("[Goods Stock List]\r\nCode=")), qPrintable(ini));
    QVERIFY(ini.contains(QStringLiteral("[fCommPrintSetting]\r\nCBFONT=Tahoma\r\n")));
    // The grid's table is back on record 3 with its controls enabled.
    QCOMPARE(stock.table.recNo(), 3);
    QVERIFY(!stock.table.controlsDisabled());
}

void TestCommPrintSetting::undecodablePrintIni()
{
    // Code's value is bytes that do not decode as UTF-8; the same bytes are kept in before to
    // check the file afterwards.
    writePrintIni(QByteArray("[Goods Stock List]\r\nCode=\xFF\xFE\xFD\r\n"));
    const QByteArray before = QByteArray("[Goods Stock List]\r\nCode=\xFF\xFE\xFD\r\n");
    Stock stock(5, {"Seoul"});
    stock.table.setRecNo(2);
    TfCommPrintSetting::PrintPreview(nullptr, &stock.grid, false, QStringLiteral("Goods Stock List"), QString(),
                                     QString(), QString());
    // The remembered font's read reports the file in its own box first; then the column
    // settings cannot load, the dialog closes, and the entry shows that failure once.
    QStringList errors;
    // Only message boxes count here, not the other recorded dialogs.
    for (const auto &box : env_->dialogs().entries) {
        if (box.kind == RecordingDialogService::Kind::MessageBox)
            errors << box.caption + QLatin1Char('|') + box.text;
    }
    // There are two boxes: the font read's report, then the column settings' failure, reported
    // once by the entry.
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors[1].startsWith(QStringLiteral("Kavro2012BranchViewer - <ERROR>|TfCommPrintSetting."
                                                 "LoadColumnSettings(): Cannot read \"%1\". Invalid UTF-8")
                                      .arg(printIni())),
             qPrintable(errors[1]));
    // Exactly one error line for the form lands in today's log.
    QVERIFY(env_->todayLogLines().filter(QStringLiteral("|ERROR|TfCommPrintSetting.")).size() == 1);
    // The dialog has closed, leaving no modal widget and the dataset back on record 2 with its
    // controls enabled.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(stock.table.recNo(), 2);
    QVERIFY(!stock.table.controlsDisabled());
    QFile file(printIni());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is not written back over when loading fails.
    QCOMPARE(file.readAll(), before);
}

void TestCommPrintSetting::fontRememberedAndSubstituted()
{
    Stock stock(5, {"Seoul"});
    {
        SettingForm f(stock);
        f.show();
        auto *font = f.child<QComboBox>("cbFont");
        // Tahoma is the default font choice, and pages ask for it by name.
        QCOMPARE(font->currentText(), QStringLiteral("Tahoma"));
        // Pages ask for Tahoma; Qt draws a present font, with Korean glyphs through fallback.
        const Page page = f.pages().recordPage(1);
        const auto name = std::find_if(page.begin(), page.end(),
                                       [](const PageItem &i) { return i.text.startsWith(QStringLiteral("재고")); });
        QVERIFY(name != page.end());
        QCOMPARE(name->family, QStringLiteral("Tahoma"));
        // The font the canvas draws with resolves to another family, so Tahoma is substituted, and
        // page 1 still renders to an image.
        QVERIFY(QFontInfo(PageCanvas::fontFor(name->family, name->pixelSize)).family() != QStringLiteral("Tahoma"));
        QImage image = f.pages().renderPage(1, 96);
        QVERIFY(!image.isNull());

        const int nanum = font->findText(QStringLiteral("NanumGothic"));
        if (nanum < 0)
            QSKIP("NanumGothic is not installed");
        // Setting the index alone emits no activated signal, so it is emitted by hand to act as a
        // user's choice.
        font->setCurrentIndex(nanum);
        emit font->activated(nanum);
        QCOMPARE(firstFamily(f.pages().recordPage(1)), QStringLiteral("NanumGothic"));
        // Closing saves the chosen family to the form's section.
        f.click("btnClose");
    }
    QVERIFY(readPrintIni().contains(QStringLiteral("[fCommPrintSetting]\r\nCBFONT=NanumGothic\r\n")));
    // A new form reads the saved family back into its font box.
    SettingForm again(stock);
    again.show();
    QCOMPARE(again.child<QComboBox>("cbFont")->currentText(), QStringLiteral("NanumGothic"));
}

void TestCommPrintSetting::absentFontWrittenBackUnchanged()
{
    // A family that is not installed stays in the box and in the pages' text items, and closing
    // writes it back unchanged.
    writePrintIni("[fCommPrintSetting]\r\nCBFONT=No Such Font 7\r\n");
    Stock stock(5, {"Seoul"});
    {
        SettingForm f(stock);
        f.show();
        QCOMPARE(f.child<QComboBox>("cbFont")->currentText(), QStringLiteral("No Such Font 7"));
        QCOMPARE(firstFamily(f.pages().recordPage(1)), QStringLiteral("No Such Font 7"));
        f.click("btnClose");
    }
    QVERIFY(readPrintIni().contains(QStringLiteral("[fCommPrintSetting]\r\nCBFONT=No Such Font 7\r\n")));
}

QTEST_MAIN(TestCommPrintSetting)
#include "tst_commprintsetting.moc"
