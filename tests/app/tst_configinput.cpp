/*
 * Drives the branch-preferences dialog through its widgets and checks what it shows, which message
 * boxes it raises and what it writes to the settings file. Each test writes a settings file into a
 * fresh temporary folder and opens the dialog. It then clicks buttons, types or presses keys, and
 * compares the recorded boxes, the in-memory branch table and the file's bytes. Two database files
 * are made once for the whole run and used only by the connection test. Data-driven tests pair
 * each `_data` table with a test of the same name, so every row runs as a separate test.
 */
#include "app/AppStartUp.h"
#include "app/uConfig.h"
#include "app/uDMTemp.h"
#include "app/ufConfigInput.h"
#include "app/ufGoodsStockList.h"
#include "platform/core/SecretSettings.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/FileNameEdit.h"
#include "tests/support/TestBranchIni.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

// The preferences dialog as a user drives it: real widgets (offscreen), the recording dialogs
// answering every box, the settings file in a temporary program folder, and for the connection
// test real embedded Firebird files.
class TestConfigInput : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs initTestCase once before every test function; init and cleanup wrap each test
    // function and each of its data rows, so each row starts with a new environment.
    void initTestCase();
    void init();
    void cleanup();

    void lookAfterLoading();
    void goodsCodeKind_data();
    void goodsCodeKind();
    void branchInputChecked_data();
    void branchInputChecked();
    void saveOnAnEmptyListAdds();
    void noBranchPastTheLimit();
    void upAndDownAtTheEnds();
    void unusedBranchShownMagentaAndSaved();
    void leavingAfterAChange_data();
    void leavingAfterAChange();
    void leavingWithoutAChangeAsksNothing_data();
    void leavingWithoutAChangeAsksNothing();
    void okWithoutLoadedSettingsSavesNothing();
    void okAfterAKindChangeWritesEveryBranch();
    void comboKeysStayInTheCombo();
    void connectionTest_data();
    void connectionTest();
    void okWithUnwritableSettingsStaysOpen_data();
    void okWithUnwritableSettingsStaysOpen();

private:
    using Branch = TestBranch;

    // The folder this path lives in is created in init, because writing the file does not create
    // missing folders.
    QString iniPath() const { return env_->baseDir() + "INI/BranchViewer.Ini"; }
    QByteArray iniBytes() const;
    void writeIni(const QString &goodsCode, const QList<Branch> &branches);
    // The dialog, shown and loaded.
    std::unique_ptr<TfConfigInput> openForm();
    // Reads only today's log, so the log checks see what this run wrote on the current day.
    static QString log(const TestEnvironment &env) { return QString::fromUtf8(env.readTodayLog()); }
    // The recording dialog service belongs to the per-test environment, so box counts start at
    // zero in each test and each data row.
    QList<RecordingDialogService::Entry> boxes() const { return env_->dialogs().entries; }
    void fillEdits(TfConfigInput &form, const Branch &b);

    // Made once in initTestCase and kept for the whole run; the two paths below point into it.
    TestDatabase databases_;
    QString withChitMaster_;
    QString withoutChitMaster_;
    // Replaced in init and destroyed in cleanup, so every test gets its own program folder, log
    // and dialog recorder.
    std::unique_ptr<TestEnvironment> env_;
};

namespace {

// A distinctive value that lets the connection test check both that the dialog uses it and that
// the log never contains it.
const QString kPassword = QStringLiteral("pw-never-shown-7319");

// Looks the widget up by object name among all descendants and returns null when none matches;
// most callers dereference the result directly and so rely on the name existing.
template <typename T>
T *child(QWidget &form, const char *name)
{
    return form.findChild<T *>(QLatin1String(name));
}

void click(QWidget &form, const char *name)
{
    auto *button = child<QAbstractButton>(form, name);
    // A failed QVERIFY2 in a helper only leaves the helper, so the calling test goes on after
    // recording the failure.
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

bool okEnabled(QWidget &form)
{
    return child<QPushButton>(form, "btnOK")->isEnabled();
}

// Reads the CODE column of every record in the dialog's in-memory table, in table order, so tests
// can check both contents and order.
QStringList codesShown(TfConfigInput &form)
{
    QStringList codes;
    MemTable &t = form.memReport();
    for (int r = 0; r < t.recordCount(); ++r)
        codes << t.valueAt(r, t.fieldByName(QStringLiteral("CODE"))->index()).toString();
    return codes;
}

} // namespace

void TestConfigInput::initTestCase()
{
    // Stops the run early if the embedded database support could not be set up.
    QVERIFY(databases_.isValid());
    withChitMaster_ = databases_.create(QStringLiteral("branch.fdb"), fixturePath(QStringLiteral("branch/schema.sql")));
    QVERIFY2(!withChitMaster_.isEmpty(), qPrintable(databases_.lastError()));
    // This second file has no schema script, only the M_GOODS table added below, so it opens as a
    // database but lacks what the first one's schema provides.
    withoutChitMaster_ = databases_.create(QStringLiteral("other.fdb"));
    QVERIFY2(!withoutChitMaster_.isEmpty(), qPrintable(databases_.lastError()));
    QString error;
    QVERIFY2(TestDatabase::runScript(withoutChitMaster_, QStringLiteral("CREATE TABLE M_GOODS (GOODSCODE INTEGER);"),
                                     &error),
             qPrintable(error));
}

void TestConfigInput::init()
{
    // The password is set in the environment before SecretSettings reloads, so the connection test
    // can expect exactly this value as the configured password.
    qputenv("COMM_FIREBIRD_PASSWORD", kPassword.toUtf8());
    SecretSettings::reload();
    env_ = std::make_unique<TestEnvironment>();
    QVERIFY(env_->isValid());
    QVERIFY(QDir().mkpath(env_->baseDir() + "INI"));
    // Replaces DMT's wait with one that returns at once, so any pauses between connection attempts
    // cost no test time.
    DMT->SetWaitFunction([](int) {});
}

void TestConfigInput::cleanup()
{
    // The environment goes first; only then are the password removed and the settings reloaded, so
    // no later test inherits this test's secret.
    env_.reset();
    qunsetenv("COMM_FIREBIRD_PASSWORD");
    SecretSettings::reload();
}

QByteArray TestConfigInput::iniBytes() const
{
    QFile file(iniPath());
    // A missing or unreadable file gives an empty array, so comparing bytes before and after also
    // covers the case where no file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestConfigInput::writeIni(const QString &goodsCode, const QList<Branch> &branches)
{
    QVERIFY(writeBranchIni(iniPath(), goodsCode, branches));
}

std::unique_ptr<TfConfigInput> TestConfigInput::openForm()
{
    // Each call builds a new dialog, so nothing carries over from an earlier test.
    auto form = std::make_unique<TfConfigInput>();
    form->show();
    // The warning is not a test failure: QVERIFY cannot be used in a function that returns a
    // value, so an unexposed window surfaces only through the checks that follow.
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("the dialog was not shown");
    return form;
}

void TestConfigInput::fillEdits(TfConfigInput &form, const Branch &b)
{
    child<QLineEdit>(form, "edBranchCode")->setText(b.code);
    child<QLineEdit>(form, "edBranchName")->setText(b.name);
    child<QLineEdit>(form, "edBranchDBIp")->setText(b.dbip);
    child<FileNameEdit>(form, "edBranchDBFilename")->setFileName(b.file);
    child<QCheckBox>(form, "chkYNUse")->setChecked(b.inUse);
}

void TestConfigInput::lookAfterLoading()
{
    // The second branch passes false as its fifth field, which makes it an unused branch; it must
    // still be listed.
    writeIni("m", {{"S01", "Seoul", "", "/db/seoul.fdb"}, {"I01", "Incheon", "10.0.0.9", "/db/incheon.fdb", false}});
    auto form = openForm();
    QCOMPARE(form->objectName(), QStringLiteral("fConfigInput"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Preference"));
    QVERIFY(!okEnabled(*form));
    auto *pages = child<QTabWidget>(*form, "Pages");
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(pages->tabText(0), QStringLiteral("Settings"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Branch"));
    auto *combo = child<QComboBox>(*form, "cboGoodsCode");
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentText(), QStringLiteral("Manage No."));
    // In a dialog, a default or auto-default push button takes the Return key, so none may be one,
    // or Return in an edit would press a button.
    for (QPushButton *b : form->findChildren<QPushButton *>())
        QVERIFY2(!b->autoDefault() && !b->isDefault(), qPrintable(b->objectName()));

    // Every branch, used or not, with the first one in the edits.
    QCOMPARE(codesShown(*form), (QStringList{"S01", "I01"}));
    QCOMPARE(child<QLineEdit>(*form, "edBranchCode")->text(), QStringLiteral("S01"));
    QVERIFY(child<QCheckBox>(*form, "chkYNUse")->isChecked());
    // Typing marks nothing.
    QTest::keyClicks(child<QLineEdit>(*form, "edBranchName"), QStringLiteral("x"));
    QVERIFY(!okEnabled(*form));
    QCOMPARE(boxes().size(), 0);
}

// Each row gives the code kind stored in the file, the combo text the dialog shows and the code
// written back on save. Upper-case M is read as "Manage No." but saved as lower-case m, and an
// unknown x falls back to "BarCode" and is saved as b.
void TestConfigInput::goodsCodeKind_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    QTest::newRow("m") << "m"
                       << "Manage No."
                       << "m";
    QTest::newRow("upper-case M") << "M"
                                  << "Manage No."
                                  << "m";
    QTest::newRow("b") << "b"
                       << "BarCode"
                       << "b";
    QTest::newRow("unknown x") << "x"
                               << "BarCode"
                               << "b";
}

void TestConfigInput::goodsCodeKind()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    writeIni(stored, {{"S01", "Seoul", "", "/db/seoul.fdb"}});
    auto form = openForm();
    QCOMPARE(child<QComboBox>(*form, "cboGoodsCode")->currentText(), shown);
    // F10 saves also while OK is disabled, and ends the dialog with True.
    QTest::keyClick(form.get(), Qt::Key_F10);
    QVERIFY(!form->isVisible());
    QVERIFY(form->formStat().isResultOK);
    const QString text = QString::fromUtf8(iniBytes());
    // The settings file uses CRLF line ends, so each expected key includes them.
    QVERIFY2(text.contains(QStringLiteral("GOODSCODE=") + saved + QStringLiteral("\r\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("BRANCHCOUNT=1\r\n")));
}

// An empty box column means the add must succeed with no message. The rows show the check order:
// with both code and name empty, only the code error appears. Blanks count as empty for code and
// file, but the host may be empty.
void TestConfigInput::branchInputChecked_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("box");
    QTest::newRow("no code, no name") << ""
                                      << ""
                                      << "h"
                                      << "f.fdb"
                                      << "Empty code.";
    QTest::newRow("blanks are no code") << "  "
                                        << "Name"
                                        << "h"
                                        << "f.fdb"
                                        << "Empty code.";
    QTest::newRow("no name") << "C"
                             << ""
                             << "h"
                             << "f.fdb"
                             << "Empty name.";
    QTest::newRow("no file") << "C"
                             << "Name"
                             << "h"
                             << " "
                             << "Empty DB Filename.";
    // The file already holds branch S01, so this row shows that the dialog does not reject
    // duplicate codes.
    QTest::newRow("duplicate code passes") << "S01"
                                           << "Seoul again"
                                           << "h"
                                           << "f.fdb"
                                           << "";
    QTest::newRow("empty host passes, untrimmed") << " C "
                                                  << "Name"
                                                  << ""
                                                  << "f.fdb"
                                                  << "";
}

void TestConfigInput::branchInputChecked()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, host);
    QFETCH(QString, file);
    QFETCH(QString, box);
    writeIni("m", {{"S01", "Seoul", "", "/db/seoul.fdb"}});
    auto form = openForm();
    // Only four fields are given here, so the in-use flag keeps the default value of TestBranch.
    fillEdits(*form, {code, name, host, file});
    click(*form, "btnBranchAdd");
    if (box.isEmpty()) {
        QCOMPARE(boxes().size(), 0);
        QCOMPARE(form->branchList().size(), 2);
        QCOMPARE(form->branchList().at(1).sCode, code);
        QVERIFY(okEnabled(*form));
        return;
    }
    // Every rejection raises exactly one OK-only Custom box, leaves the list at its one loaded
    // branch and does not enable OK.
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes()[0].text, box);
    QCOMPARE(boxes()[0].type, MsgDlgType::Custom);
    QCOMPARE(boxes()[0].buttons, MsgDlgButtons(mbOK));
    QCOMPARE(form->branchList().size(), 1);
    QVERIFY(!okEnabled(*form));
}

void TestConfigInput::saveOnAnEmptyListAdds()
{
    writeIni("m", {});
    auto form = openForm();
    QCOMPARE(form->memReport().recordCount(), 0);
    fillEdits(*form, {"B01", "Busan", "", "/db/busan.fdb"});
    // The list is empty, so there is no current record to save into; Save then adds the typed
    // branch as the first row.
    click(*form, "btnBranchSave");
    QCOMPARE(codesShown(*form), QStringList{"B01"});
    QVERIFY(okEnabled(*form));
    // Delete asks nothing.
    click(*form, "btnBranchDelete");
    QCOMPARE(form->branchList().size(), 0);
    QCOMPARE(boxes().size(), 0);
}

void TestConfigInput::noBranchPastTheLimit()
{
    // As many branches as the settings may hold (the sections the file lacks are empty ones).
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Only the PREFER section is written, with the count at the maximum and no branch sections.
    // The dialog still loads that many entries, and the absent sections come back as empty
    // branches.
    file.write("[PREFER]\r\nBRANCHCOUNT=" + QByteArray::number(TIniFile::kMaxBranchCount) + "\r\n");
    file.close();
    auto form = openForm();
    QCOMPARE(form->branchList().size(), TIniFile::kMaxBranchCount);
    QCOMPARE(boxes().size(), 0);

    fillEdits(*form, {"N01", "New", "", "/db/new.fdb"});
    click(*form, "btnBranchAdd");
    // At the limit, Add raises one box and changes neither the list nor the grid's table, and OK
    // stays disabled.
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes()[0].text, QStringLiteral("No more than 1000 branches can be kept."));
    QCOMPARE(boxes()[0].type, MsgDlgType::Custom);
    QCOMPARE(form->branchList().size(), TIniFile::kMaxBranchCount);
    QCOMPARE(form->memReport().recordCount(), TIniFile::kMaxBranchCount);
    QVERIFY(!okEnabled(*form));

    // Below the limit again, the branch goes in.
    form->memReport().first();
    click(*form, "btnBranchDelete");
    fillEdits(*form, {"N01", "New", "", "/db/new.fdb"});
    click(*form, "btnBranchAdd");
    // Still one box: the Add after the delete raises none, and the new branch is appended at the
    // end.
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(form->branchList().size(), TIniFile::kMaxBranchCount);
    QCOMPARE(form->branchList().back().sCode, QStringLiteral("N01"));
}

void TestConfigInput::upAndDownAtTheEnds()
{
    writeIni("m", {{"A", "a", "", "a.fdb"}, {"B", "b", "", "b.fdb"}, {"C", "c", "", "c.fdb"}});
    auto form = openForm();
    // After loading, the first row is current, so Up has nowhere to go. Like Down on the last row,
    // it leaves the order unchanged and does not count as a change.
    click(*form, "btnListUp");
    QCOMPARE(codesShown(*form), (QStringList{"A", "B", "C"}));
    QVERIFY(!okEnabled(*form));
    form->memReport().last();
    click(*form, "btnListDown");
    QCOMPARE(codesShown(*form), (QStringList{"A", "B", "C"}));
    QVERIFY(!okEnabled(*form));

    // Up from the last row moves it and keeps it selected.
    click(*form, "btnListUp");
    // C was the last of three rows and moves one place up, so it sits at index 1 of the list;
    // recNo reports 2, which shows that recNo counts from 1.
    QCOMPARE(codesShown(*form), (QStringList{"A", "C", "B"}));
    QCOMPARE(form->memReport().recNo(), 2);
    QCOMPARE(child<QLineEdit>(*form, "edBranchCode")->text(), QStringLiteral("C"));
    QVERIFY(okEnabled(*form));
}

void TestConfigInput::unusedBranchShownMagentaAndSaved()
{
    writeIni("m", {{"S01", "Seoul", "", "/db/seoul.fdb"}});
    auto form = openForm();
    // Switches to the Branch tab, because a hidden grid would not be painted into the grab below.
    child<QTabWidget>(*form, "Pages")->setCurrentIndex(1);
    fillEdits(*form, {"I01", "Incheon", "", "/db/incheon.fdb", false});
    click(*form, "btnBranchAdd");
    // The new branch is appended as the second of two records and becomes current.
    QCOMPARE(form->memReport().recNo(), 2);

    auto *grid = child<DbGrid>(*form, "dgList");
    const auto cellColour = [grid](int row) {
        const QImage image = grid->grab().toImage();
        // The grab covers the whole grid, frame and header included, while visualRect is in
        // viewport coordinates, so the rectangle is shifted by the viewport's offset. The pixel 3
        // px in from the top-right corner of column 1 avoids the grid lines.
        const QRect r = grid->visualRect(grid->model()->index(row, 1)).translated(grid->viewport()->pos());
        return image.pixelColor(r.topRight() + QPoint(-3, 3));
    };
    QCOMPARE(cellColour(1), QColor(90, 90, 90)); // selected
    form->memReport().first();
    // Once the selection moves away, the unused branch's row shows magenta, and the used branch in
    // row 0 does not.
    QCOMPARE(cellColour(1), QColor(255, 128, 255));
    QVERIFY(cellColour(0) != QColor(255, 128, 255));

    click(*form, "btnOK");
    QVERIFY(form->formStat().isResultOK);
    const QString text = QString::fromUtf8(iniBytes());
    QVERIFY2(
        text.contains(QStringLiteral("[BRANCH1]\r\nCODE=I01\r\nNAME=Incheon\r\nDBIP=\r\nDBFILENAME=/db/incheon.fdb\r\n"
                                     "YNUSE=0\r\n")),
        qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("BRANCHCOUNT=2\r\n")));
}

void TestConfigInput::leavingAfterAChange_data()
{
    // A key of 0 means the Cancel button is clicked instead of a key being pressed. The answer is
    // queued for the save question, and the remaining columns give whether the dialog stays open,
    // whether the file changes and the dialog's result.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("result");
    QTest::newRow("Cancel, Yes") << 0 << int(mrYes) << false << true << true;
    QTest::newRow("Cancel, No") << 0 << int(mrNo) << false << false << false;
    // Cancel in the question leaves the dialog open with its result false and the file untouched.
    QTest::newRow("Cancel, Cancel") << 0 << int(mrCancel) << true << false << false;
    QTest::newRow("Esc, Yes") << int(Qt::Key_Escape) << int(mrYes) << false << true << true;
    QTest::newRow("F12, No") << int(Qt::Key_F12) << int(mrNo) << false << false << false;
}

void TestConfigInput::leavingAfterAChange()
{
    QFETCH(int, key);
    QFETCH(int, answer);
    QFETCH(bool, open);
    QFETCH(bool, written);
    QFETCH(bool, result);
    writeIni("m", {{"S01", "Seoul", "", "/db/seoul.fdb"}});
    const QByteArray before = iniBytes();
    auto form = openForm();
    auto *combo = child<QComboBox>(*form, "cboGoodsCode");
    combo->setFocus(Qt::TabFocusReason);
    // Up moves the combo from "Manage No." to "BarCode", so BarCode is the entry above it; the
    // change alone enables OK.
    QTest::keyClick(combo, Qt::Key_Up); // BarCode, as the user picks it
    QVERIFY(okEnabled(*form));

    // The recording dialog service returns queued answers to the boxes in order; here there is
    // only the save question.
    env_->dialogs().answers << answer;
    if (key)
        QTest::keyClick(form.get(), Qt::Key(key));
    else
        click(*form, "btnCancel");
    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes()[0].text, QStringLiteral("Save changed configurations ?"));
    QCOMPARE(boxes()[0].type, MsgDlgType::Error);
    QCOMPARE(boxes()[0].buttons, MsgDlgButtons(mbYes | mbNo | mbCancel));
    // Yes saves through OK once the event loop runs.
    QTRY_COMPARE(form->isVisible(), open);
    QCOMPARE(form->formStat().isResultOK, result);
    if (written)
        QVERIFY(QString::fromUtf8(iniBytes()).contains(QStringLiteral("GOODSCODE=b\r\n")));
    else
        QCOMPARE(iniBytes(), before);
}

void TestConfigInput::leavingWithoutAChangeAsksNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "Cancel";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("frame") << "frame";
}

void TestConfigInput::leavingWithoutAChangeAsksNothing()
{
    QFETCH(QString, how);
    writeIni("m", {{"S01", "Seoul", "", "/db/seoul.fdb"}});
    const QByteArray before = iniBytes();
    auto form = openForm();
    if (how == "frame") {
        // The frame closes without a question even after a change.
        click(*form, "btnBranchDelete");
        QVERIFY(okEnabled(*form));
        form->close();
    } else if (how == "Esc") {
        // The key goes to an edit rather than the dialog, so Esc must work from a focused child
        // too.
        QTest::keyClick(child<QLineEdit>(*form, "edBranchCode"), Qt::Key_Escape);
    } else {
        click(*form, "btnCancel");
    }
    QVERIFY(!form->isVisible());
    QVERIFY(!form->formStat().isResultOK);
    QCOMPARE(boxes().size(), 0);
    // None of the three ways of leaving writes anything, not even the frame close after a deleted
    // branch.
    QCOMPARE(iniBytes(), before);
}

void TestConfigInput::okWithoutLoadedSettingsSavesNothing()
{
    // Bytes that are no UTF-8: reading the settings fails while the dialog shows.
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file holds an invalid byte sequence as the goods code, which makes the load fail.
    file.write("[PREFER]\r\nGOODSCODE=\xC3\x28\r\n");
    file.close();
    const QByteArray before = iniBytes();
    auto form = openForm();
    // The dialog still opens; IsReady reports that its settings are not loaded, and the load
    // failure raised at least one box.
    QVERIFY(!form->formStat().IsReady());
    const int shownOnLoad = int(boxes().size());
    QVERIFY(shownOnLoad >= 1);

    // F10 saves even with OK disabled, but without loaded settings it must refuse: one more box,
    // the dialog stays open and the file keeps its bytes.
    QTest::keyClick(form.get(), Qt::Key_F10);
    QVERIFY(form->isVisible());
    QCOMPARE(boxes().size(), shownOnLoad + 1);
    QCOMPARE(boxes().last().text, QStringLiteral("Settings were not loaded. Nothing was saved."));
    QCOMPARE(boxes().last().caption, QStringLiteral("Kavro2012BranchViewer - <ERROR>"));
    QCOMPARE(iniBytes(), before);

    // Cancel still closes the dialog and leaves its result false, so the user can leave a dialog
    // that failed to load.
    click(*form, "btnCancel");
    QVERIFY(!form->isVisible());
    QVERIFY(!form->formStat().isResultOK);
}

void TestConfigInput::okAfterAKindChangeWritesEveryBranch()
{
    // BRANCH0 lacks its DBIP key; BRANCH1 lies beyond BRANCHCOUNT.
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Only BRANCHCOUNT=1 is declared, so BRANCH0 is the one loaded branch and BRANCH1 lies outside
    // the list.
    file.write("[PREFER]\r\nGOODSCODE=m\r\nBRANCHCOUNT=1\r\n\r\n"
               "[BRANCH0]\r\nCODE=S01\r\nNAME=Seoul\r\nDBFILENAME=/db/seoul.fdb\r\nYNUSE=1\r\n\r\n"
               "[BRANCH1]\r\nCODE=OLD\r\nNAME=Old\r\nDBIP=\r\nDBFILENAME=/db/old.fdb\r\nYNUSE=1\r\n");
    file.close();
    auto form = openForm();
    auto *combo = child<QComboBox>(*form, "cboGoodsCode");
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_Up);
    click(*form, "btnOK");
    QVERIFY(form->formStat().isResultOK);

    const QString text = QString::fromUtf8(iniBytes());
    QVERIFY2(text.contains(QStringLiteral("GOODSCODE=b\r\n")), qPrintable(text));
    // Takes the text before the BRANCH1 header and then the part after the BRANCH0 header, which
    // isolates BRANCH0's section because BRANCH0 comes first in the file.
    const QString branch0 = text.section(QStringLiteral("[BRANCH1]"), 0, 0).section(QStringLiteral("[BRANCH0]"), 1);
    QVERIFY2(branch0.contains(QStringLiteral("DBIP=\r\n")), qPrintable(text));
    // The section beyond the count is left in the file as it was, not removed.
    QVERIFY(text.contains(QStringLiteral("[BRANCH1]\r\nCODE=OLD\r\n")));
}

void TestConfigInput::comboKeysStayInTheCombo()
{
    writeIni("m", {});
    auto form = openForm();
    // Activating the window gives the combo real keyboard focus offscreen, so the key events below
    // reach it.
    form->activateWindow();
    auto *combo = child<QComboBox>(*form, "cboGoodsCode");
    combo->setFocus(Qt::TabFocusReason);
    // Return opens the combo's popup; if the dialog received the key instead, the popup would not
    // show.
    QTest::keyClick(combo, Qt::Key_Return);
    QTRY_VERIFY(combo->view()->isVisible());
    // The popup is closed first, so the next Esc goes to the combo itself rather than only closing
    // the popup.
    combo->hidePopup();
    QTRY_VERIFY(!combo->view()->isVisible());
    // Esc moves the focus back instead of reaching the dialog (which would ask or close).
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_Escape);
    QVERIFY(form->isVisible());
    QVERIFY(!combo->hasFocus());
    QCOMPARE(boxes().size(), 0);
}

void TestConfigInput::connectionTest_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("box");
    QTest::newRow("database with D_CHITMASTER") << "with"
                                                << "Success to connect Database.";
    QTest::newRow("database without it") << "without"
                                         << "Fail to connect Database.";
    QTest::newRow("missing file") << "missing"
                                  << "Fail to connect Database.";
}

void TestConfigInput::connectionTest()
{
    QFETCH(QString, which);
    QFETCH(QString, box);
    // The third choice is a path in the databases' folder that is never created.
    const QString file = which == "with" ? withChitMaster_
        : which == "without"             ? withoutChitMaster_
                                         : databases_.folder() + "/missing.fdb";
    writeIni("m", {{"S01", "Seoul", "", "/db/seoul.fdb"}});
    const QByteArray before = iniBytes();
    auto form = openForm();
    // The edits as typed, not the saved branch.
    fillEdits(*form, {"T01", "Test", "", file});
    click(*form, "btnBranchCheckDBConn");

    QCOMPARE(boxes().size(), 1);
    QCOMPARE(boxes()[0].text, box);
    QCOMPARE(boxes()[0].caption, QStringLiteral("Kavro2012BranchViewer - <INFOMATION>"));
    // The retry count is 3, but the log checks below show a single attempt, Try Connect(0), during
    // the dialog's test.
    QCOMPARE(DMT->ConnectRetryCount(), 3);
    QVERIFY(!DMT->Connected());
    // The configured account, never a built-in one; its password is never logged.
    QCOMPARE(DMT->DBUserID(), TCommDMBase::ConfiguredFirebirdUser());
    QCOMPARE(DMT->DBPassword(), kPassword);
    const QString text = log(*env_);
    QVERIFY(text.contains(QStringLiteral("Try Connect(0).")));
    QVERIFY(!text.contains(QStringLiteral("Try Connect(1).")));
    QVERIFY(!text.contains(kPassword));
    if (which == "missing")
        QVERIFY2(
            text.contains(QStringLiteral("|ERROR|TDMT[/") + file + QStringLiteral("].Connect(): Connect to database.")),
            qPrintable(text));
    // Nothing in the list or the file changed.
    QCOMPARE(form->branchList().size(), 1);
    QVERIFY(!okEnabled(*form));
    QCOMPARE(iniBytes(), before);

    // The stock table keeps its retries after the test.
    if (which == "missing") {
        // Destroys the dialog first; the file then names the missing database as the only branch,
        // so the stock list tries to connect to it.
        form.reset();
        writeIni("m", {{"T01", "Test", "", file}});
        TfGoodsStockList stock;
        stock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stock));
        click(stock, "btnGO");
        // With 3 retries the stock list logs attempts 0 to 3, four in all, and never a fifth, so
        // the dialog's single attempt did not change the stored count.
        QVERIFY(log(*env_).contains(QStringLiteral("Try Connect(3).")));
        QVERIFY(!log(*env_).contains(QStringLiteral("Try Connect(4).")));
    }
}

void TestConfigInput::okWithUnwritableSettingsStaysOpen_data()
{
    // The two rows reach the same save through the OK button or through F10.
    QTest::addColumn<bool>("byKey");
    QTest::newRow("OK clicked") << false;
    QTest::newRow("F10") << true;
}

void TestConfigInput::okWithUnwritableSettingsStaysOpen()
{
    QFETCH(bool, byKey);
    installExceptionHandler();
    // The guard clears the handler on every exit, including a failed check that returns early, so
    // later tests run without it.
    const auto uninstall = qScopeGuard([] { Application::setExceptionHandler(nullptr); });
    writeIni("m", {{"S01", "Seoul", "", "/db/seoul.fdb"}});
    auto form = openForm();
    // Deleting the only branch enables OK and makes the expected saved count 0.
    click(*form, "btnBranchDelete");
    QVERIFY(okEnabled(*form));
    // A folder in the file's place: no write can replace it, not even root's (a read-only
    // folder would stop every user but root).
    QVERIFY(QFile::remove(iniPath()));
    QVERIFY(QDir().mkdir(iniPath()));

    const auto ok = [&] {
        if (byKey)
            QTest::keyClick(form.get(), Qt::Key_F10);
        else
            click(*form, "btnOK");
    };
    ok();
    // The failed write raises one box naming the settings path; the dialog stays open with its
    // result false, and OK stays enabled for another try.
    QCOMPARE(boxes().size(), 1);
    QVERIFY2(boxes().at(0).text.contains(iniPath()), qPrintable(boxes().at(0).text));
    QVERIFY(form->isVisible());
    QVERIFY(!form->formStat().isResultOK);
    QVERIFY(okEnabled(*form));

    // The program goes on: once the file can be written, the same OK saves and ends the dialog.
    QVERIFY(QDir().rmdir(iniPath()));
    ok();
    // The count is still 1, so the successful save raises no further box.
    QCOMPARE(boxes().size(), 1);
    QVERIFY(!form->isVisible());
    QVERIFY(form->formStat().isResultOK);
    QVERIFY2(iniBytes().contains("BRANCHCOUNT=0\r\n"), iniBytes().constData());
}

// QTEST_MAIN creates the application object, runs every private slot of the class and returns the
// number of failures as the exit code.
QTEST_MAIN(TestConfigInput)
#include "tst_configinput.moc"
