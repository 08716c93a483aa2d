/*
 * Checks the branch viewer's main form: its fixed look, button layout and tab order, the options
 * it reads from its argument list, and that the preference button opens a configuration dialog
 * whose parent is the form. Each test builds its own form from a made-up argument list. The dialog
 * test also sets up a test environment with an INI folder and registers the form as the
 * application's main window for the test's duration.
 */
#include "app/ufConfigInput.h"
#include "app/ufKavro2012BranchViewerMain.h"
#include "platform/ui/Application.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void lookAndButtons();
    void readsCommandLine();
    void preferenceButtonOpensTheDialog();
};

void TestMainForm::lookAndButtons()
{
    TfKavro2012BranchViewerMain form(QStringList{"prog"});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.objectName(), QStringLiteral("fKavro2012BranchViewerMain"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Kavro2012 Branch Viewer"));
    QCOMPARE(form.size(), QSize(286, 73));
    // Equal minimum and maximum sizes mean the form cannot be resized.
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

    QVERIFY(stock->isEnabled());
    QVERIFY(preference->isEnabled());

    // First in tab order.
    QWidget *first = &form;
    // Walks the focus chain from the form to the first widget that accepts Tab focus; stopping on
    // return to the form ends the loop when no widget does.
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

void TestMainForm::preferenceButtonOpensTheDialog()
{
    TestEnvironment env;
    // The INI folder is made under the environment's base directory before the form is built.
    QVERIFY(QDir().mkpath(env.baseDir() + "INI"));
    TfKavro2012BranchViewerMain form(QStringList{"prog"});
    Application::setMainWindow(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Clears the main window on every exit, including a failed check that returns early.
    const auto noMainWindow = qScopeGuard([] { Application::setMainWindow(nullptr); });

    QWidget *parentSeen = nullptr;
    // The click below blocks while the modal dialog runs, so this timer checks every 20 ms for a
    // visible dialog, records its parent and presses Cancel, which lets the click return.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<TfConfigInput *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        parentSeen = dialog->parentWidget();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    poll.start(20);
    QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("btnPreference")), Qt::LeftButton);
    // Stays null if no dialog was ever seen.
    QCOMPARE(parentSeen, &form);
    QVERIFY(form.isVisible());
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
