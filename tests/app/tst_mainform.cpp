#include "app/ufKavro2012BranchViewerMain.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void lookAndButtons();
    void readsCommandLine();
};

void TestMainForm::lookAndButtons()
{
    TfKavro2012BranchViewerMain form(QStringList{"prog"});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.objectName(), QStringLiteral("fKavro2012BranchViewerMain"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Kavro2012 Branch Viewer"));
    QCOMPARE(form.size(), QSize(286, 73));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.font().pixelSize(), 16);

    auto *preference = form.findChild<QToolButton *>(QStringLiteral("btnPreference"));
    auto *stock = form.findChild<QPushButton *>(QStringLiteral("btnGoodsStockList"));
    QVERIFY(preference);
    QVERIFY(stock);
    QCOMPARE(stock->text(), QStringLiteral("Goods Stock Count"));
    QCOMPARE(stock->geometry(), QRect(80, 8, 185, 49));
    QCOMPARE(preference->geometry(), QRect(16, 8, 58, 49));
    QVERIFY(preference->autoRaise());
    QVERIFY(!preference->icon().isNull());
    QVERIFY(preference->text().isEmpty() || preference->toolButtonStyle() == Qt::ToolButtonIconOnly);

    // The stock form is there (tests/app/tst_goodsstocklist.cpp opens it); the preferences
    // form is not yet, and its button does not pretend to work.
    QVERIFY(stock->isEnabled());
    QVERIFY(!preference->isEnabled());

    // First in tab order.
    QWidget *first = &form;
    do {
        first = first->nextInFocusChain();
    } while (first != &form && !(first->focusPolicy() & Qt::TabFocus));
    QCOMPARE(first, stock);
}

void TestMainForm::readsCommandLine()
{
    TfKavro2012BranchViewerMain form(QStringList{"prog", "-T", "stock", "-b", "880", "-m", "G1"});
    QCOMPARE(form.sType(), QStringLiteral("stock"));
    QCOMPARE(form.sBarcode(), QStringLiteral("880"));
    QCOMPARE(form.sGoodsNo(), QStringLiteral("G1"));
    // Not shown here: the run mode "STOCK" opens the stock form on show
    // (tests/app/tst_goodsstocklist.cpp, runMode).
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
