/*
 * Checks the form start-up protocol built on RCommFormStat. CommFormCreate runs a form's creation
 * work and records whether it succeeded, and CommFormShow runs the show work on each show event.
 * StateDialog wires both into a real QDialog, so tests can call exec() and then inspect the flags,
 * the show count, the override cursor stack and the dialogs recorded by ScopedRecordingDialogs.
 * transitions() drives the record's methods directly from a table of steps. The other tests cover
 * creation or show work that throws, and records used with no form.
 */
#include "common/uCommFormCommon.h"
#include "platform/core/Exception.h"
#include "tests/support/RecordingDialogService.h"

#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QShowEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// A dialog that follows the start-up protocol; its creation and show work are given by the test.
class StateDialog : public QDialog
{
public:
    // The creation work runs in the constructor, before the dialog is ever shown. A throw there is
    // reported, not passed to the caller, as failedCreationClosesDialog shows.
    explicit StateDialog(const std::function<void()> &createWork) { CommFormCreate(stat, createWork); }

    RCommFormStat stat;
    // Set after construction and called through CommFormShow on every show event.
    std::function<void()> showWork;
    int showEvents = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        // The base class handles the event first, then the count goes up and the protocol runs, so
        // showEvents counts every show, even one the protocol rejects.
        QDialog::showEvent(event);
        ++showEvents;
        CommFormShow(this, event, stat, showWork);
    }
};

// Ends a modal loop that the code under test failed to end, so a fault fails instead of hanging.
constexpr int kStuck = 4242;
// Call this before each exec(). If the dialog is still open after 5 s, done(kStuck) ends the loop,
// and the exec() result then fails its comparison with Accepted or Rejected.
void guardExec(QDialog &dialog)
{
    QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(kStuck); });
}

} // namespace

class TestCommFormCommon : public QObject
{
    Q_OBJECT

private slots:
    void transitions_data();
    void transitions();
    void stateErrorClosesWidget();
    void stateErrorWithoutForm();
    void failedCreationClosesDialog();
    void showWorkAcrossTwoShows();
    void failingShowWorkLeavesFormNotReady();
};

// Each row runs steps on a record that starts dirty (every flag set, 7 shows), with no form.
// "ok" and "skip" stand for the form setting isResultOK / skipChanging itself. `returns` holds
// what BeforeShow/AfterShow answered, in order.
void TestCommFormCommon::transitions_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("returns");
    QTest::addColumn<bool>("created");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("shows");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<bool>("resultOk");
    QTest::addColumn<bool>("ready");

    // Steps are separated by blanks; each before or after step adds T or F to the answers, in
    // order.
    auto row = [](const char *name, const QString &steps, const QString &returns, bool created, bool shown, int shows,
                  bool skip, bool resultOk, bool ready) {
        QTest::newRow(name) << steps.split(u' ', Qt::SkipEmptyParts) << returns << created << shown << shows << skip
                            << resultOk << ready;
    };
    // Clear and Init both wipe the dirty record: no flag stays set and the show count is 0.
    row("clear", "clear", "", false, false, 0, false, false, false);
    row("init", "init", "", false, false, 0, false, false, false);
    row("created", "init skip ok created", "", true, false, 0, false, false, false);
    // Between BeforeShow and AfterShow the form counts as created but not yet shown or counted.
    row("inside show work", "init created before", "T", true, false, 0, false, false, false);
    // AfterShow marks the form shown, counts the show, clears skipChanging and makes the form
    // ready.
    row("after show", "init created before skip after", "TT", true, true, 1, false, false, true);
    // The next BeforeShow clears isResultOK and shown again, while the count stays 1.
    row("ok then next show clears result", "init created before after ok before", "TTT", true, false, 1, false, false,
        false);
    row("ok stays after show", "init created before ok after", "TT", true, true, 1, false, true, true);
    row("two shows", "init created before after before after", "TTTT", true, true, 2, false, false, true);
    // Calling Created() again resets shown and the show count to 0.
    row("created again restarts count", "init created before after created", "TT", true, false, 0, false, false, false);
    // Without Created(), BeforeShow and AfterShow both answer false.
    row("never created", "init before after", "FF", false, false, 0, false, false, false);
    // ...and they leave the skip and result flags just as the form set them.
    row("not created keeps flags", "init skip ok before after", "FF", false, false, 0, true, true, false);
}

void TestCommFormCommon::transitions()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, returns);

    // Starts with every flag true and 7 shows, so each row proves which fields its steps reset.
    RCommFormStat stat{true, true, 7, true, true};
    QString answered;
    for (const QString &step : steps) {
        if (step == QLatin1String("clear"))
            stat.Clear();
        else if (step == QLatin1String("init"))
            stat.Init();
        else if (step == QLatin1String("created"))
            stat.Created();
        else if (step == QLatin1String("before"))
            answered += stat.BeforeShow(nullptr) ? u'T' : u'F';
        else if (step == QLatin1String("after"))
            answered += stat.AfterShow(nullptr) ? u'T' : u'F';
        else if (step == QLatin1String("ok"))
            stat.isResultOK = true;
        else if (step == QLatin1String("skip"))
            stat.skipChanging = true;
        else
            QFAIL(qPrintable(step));
    }
    QCOMPARE(answered, returns);
    QTEST(stat.isCreatedOK, "created");
    QTEST(stat.isShownOK, "shown");
    QTEST(stat.nShowTimes, "shows");
    QTEST(stat.skipChanging, "skip");
    QTEST(stat.isResultOK, "resultOk");
    // Among these rows, IsReady is true only where the form has been shown.
    QTEST(stat.IsReady(), "ready");
}

void TestCommFormCommon::stateErrorClosesWidget()
{
    QWidget form;
    form.show();
    // Two cursors are pushed: the check below proves the whole stack is removed, not just the top.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);

    RCommFormStat stat;
    QVERIFY(!stat.BeforeShow(&form));
    // The cursor goes at once; the close request waits for the event loop.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(form.isVisible());
    // QTRY_VERIFY runs the event loop until the deferred close has been handled.
    QTRY_VERIFY(!form.isVisible());
    // A failing BeforeShow does not count a show.
    QCOMPARE(stat.nShowTimes, 0);

    form.show();
    QVERIFY(!stat.AfterShow(&form));
    QTRY_VERIFY(!form.isVisible());
}

void TestCommFormCommon::stateErrorWithoutForm()
{
    QWidget form;
    form.show();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    RCommFormStat stat;
    // With no form, both calls fail but touch neither the open widget nor the cursor stack.
    QVERIFY(!stat.BeforeShow(nullptr));
    QVERIFY(!stat.AfterShow(nullptr));
    QCoreApplication::processEvents();
    QVERIFY(form.isVisible());
    QVERIFY(QGuiApplication::overrideCursor() != nullptr);
    // Pops the cursor pushed above so later tests start with an empty stack.
    QGuiApplication::restoreOverrideCursor();

    // A form already gone is no failure either.
    QPointer<QWidget> gone = new QWidget;
    // The form is deleted before the event loop runs, so the pending close must cope with it being
    // gone and leave the other widget open.
    CloseFormOnStateError(gone);
    delete gone;
    QCoreApplication::processEvents();
    QVERIFY(form.isVisible());
}

void TestCommFormCommon::failedCreationClosesDialog()
{
    ScopedRecordingDialogs dialogs;
    bool showWorkRan = false;
    // Pushes two cursors and then throws; after the failed dialog's show the cursor stack must be
    // empty.
    StateDialog dialog([] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        throw Exception(QStringLiteral("no settings"));
    });
    dialog.showWork = [&showWorkRan] { showWorkRan = true; };

    // The failure is shown as any escaped exception, and the form still exists.
    QCOMPARE(dialogs->entries.size(), 1);
    QCOMPARE(dialogs->entries[0].text, QStringLiteral("no settings"));
    QVERIFY(!dialog.stat.isCreatedOK);

    guardExec(dialog);
    // Rejected, not kStuck: on its first show the dialog that was never created closes itself,
    // without running showWork.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(!showWorkRan);
    QCOMPARE(dialog.stat.nShowTimes, 0);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestCommFormCommon::showWorkAcrossTwoShows()
{
    StateDialog dialog([] {});
    QVERIFY(dialog.stat.isCreatedOK);

    QList<bool> resultAtStart;
    QList<bool> readyInside;
    dialog.showWork = [&] {
        resultAtStart.append(dialog.stat.isResultOK);
        readyInside.append(dialog.stat.IsReady());
        // The OK action: result set, then the dialog closes.
        QTimer::singleShot(0, &dialog, [&dialog] {
            // This runs from the zero timer after the show event has finished, when the form must
            // be ready.
            QVERIFY(dialog.stat.IsReady());
            dialog.stat.isResultOK = true;
            dialog.accept();
        });
    };

    guardExec(dialog);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // isResultOK survives the close. The next show must clear it, which resultAtStart checks.
    QVERIFY(dialog.stat.isResultOK);
    guardExec(dialog);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));

    QCOMPARE(dialog.stat.nShowTimes, 2);
    // Both shows start with no result, and the form is not yet ready while its show work runs.
    QCOMPARE(resultAtStart, (QList<bool>{false, false}));
    QCOMPARE(readyInside, (QList<bool>{false, false}));
}

void TestCommFormCommon::failingShowWorkLeavesFormNotReady()
{
    ScopedRecordingDialogs dialogs;
    StateDialog dialog([] {});
    dialog.showWork = [] { throw Exception(QStringLiteral("cannot fill")); };
    // show() alone raises the show event and runs the work; no exec() is needed.
    dialog.show();
    QCOMPARE(dialogs->entries.size(), 1);
    QCOMPARE(dialogs->entries[0].text, QStringLiteral("cannot fill"));
    QVERIFY(dialog.stat.isCreatedOK);
    QVERIFY(!dialog.stat.IsReady());
    // A failed show is not counted, and the form stays open.
    QCOMPARE(dialog.stat.nShowTimes, 0);
    // Only a form that was never created closes itself.
    QCoreApplication::processEvents();
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(TestCommFormCommon)
#include "tst_commformcommon.moc"
