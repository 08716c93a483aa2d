/*
 * Qt Test suite for TCommIniLastData, which remembers control values in one INI section. Each test
 * builds named widgets on an offscreen form and registers them with AddKey. It writes the INI file
 * itself through writeIni, then calls Read and/or Write and checks both the widgets and the file
 * bytes. The kinds() table maps a row name to a factory that makes a named control and a reader
 * that renders its shown state as text, so roundTrip can drive every control kind from data rows.
 * init gives each test a fresh TestEnvironment, whose base directory holds the INI folder and
 * whose log supplies the warning lines; cleanup restores the format settings that some tests
 * change to a comma decimal separator.
 */
#include "common/DTPEx.h"
#include "common/GradRoundBtn.h"
#include "common/uCommComboBoxEx.h"
#include "common/uCommIniLastData.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/MemTable.h"
#include "platform/ui/ColorBox.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/DbGrid.h"
#include "platform/ui/DirectoryEdit.h"
#include "platform/ui/FileNameEdit.h"
#include "platform/ui/FontComboBox.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Section every test uses unless it names another, so the files written by writeIni open with
// "[fTest]" to match it.
const QString kSection = QStringLiteral("fTest");

// A control of one kind on a form, and how a test reads what it shows.
struct Kind
{
    // Creates the control as a child of the given form, under the object name whose upper-cased
    // form becomes its INI key, e.g. "edCode" gives "EDCODE".
    std::function<QObject *(QWidget *form)> make;
    // Renders what the control shows as one string, so a data row can compare it with a plain
    // expected text whatever the control type.
    std::function<QString(QObject *control)> shown;
};

// Sets the object name and hands back the same pointer with its own type, so a control can be
// created, named and kept in one expression.
template <typename T>
T *named(T *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

// Fixed pattern, so date values compare as text whatever the locale; e.g. the date edit row stored
// as "20170628" shows "2017-06-28 00:00:00".
QString dateText(TDateTime value)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), value);
}

// Every kind of the table, by the name the data rows use.
QMap<QString, Kind> kinds()
{
    QMap<QString, Kind> k;
    k["edit"] = {[](QWidget *f) { return named(new QLineEdit(f), "edCode"); },
                 [](QObject *c) { return qobject_cast<QLineEdit *>(c)->text(); }};
    k["check box"] = {[](QWidget *f) { return named(new QCheckBox(f), "chkUse"); },
                      [](QObject *c) { return QString::number(qobject_cast<QCheckBox *>(c)->isChecked()); }};
    k["combo box"] = {[](QWidget *f) {
                          auto *box = named(new QComboBox(f), "cbKind");
                          box->addItems({"A", "B", "C"});
                          // Starts on the last item, so the row whose stored text "Z" is not an
                          // item must visibly move the index to 0 (written back as "A") rather
                          // than leave the default in place.
                          box->setCurrentIndex(2);
                          return box;
                      },
                      [](QObject *c) { return QString::number(qobject_cast<QComboBox *>(c)->currentIndex()); }};
    k["code list"] = {[](QWidget *f) {
                          auto *box = named(new QComboBox(f), "cbBranch");
                          // The code list wraps a plain combo box; the wrapper is the object
                          // registered with AddKey, and the reader reaches the combo box through
                          // Control().
                          auto *codes = new TCommComboBoxEx(box, false);
                          // Given the form as parent so the wrapper is destroyed with the form,
                          // like the widgets.
                          codes->setParent(f);
                          // Code and name pairs with "S01" selected first; the reader shows the
                          // name, so stored "B01" shows "Busan" while the file keeps the code
                          // "B01".
                          codes->AddComboBox(TCommStringPairArray{{"S01", "Seoul"}, {"B01", "Busan"}}, "S01", "");
                          return codes;
                      },
                      [](QObject *c) { return qobject_cast<TCommComboBoxEx *>(c)->Control()->currentText(); }};
    k["currency"] = {[](QWidget *f) { return named(new CurrencyEdit(f), "edPrice"); },
                     [](QObject *c) { return QString::number(qobject_cast<CurrencyEdit *>(c)->value(), 'f', 4); }};
    k["gradient button"] = {[](QWidget *f) { return named(new TGradRoundBtn(f), "btnGrad"); },
                            [](QObject *c) { return qobject_cast<TGradRoundBtn *>(c)->text(); }};
    k["file name"] = {[](QWidget *f) { return named(new FileNameEdit(f), "edFile"); },
                      [](QObject *c) { return qobject_cast<FileNameEdit *>(c)->fileName(); }};
    k["directory"] = {[](QWidget *f) { return named(new DirectoryEdit(f), "edDir"); },
                      [](QObject *c) { return qobject_cast<DirectoryEdit *>(c)->text(); }};
    k["button"] = {[](QWidget *f) { return named(new QPushButton(f), "btnOk"); },
                   [](QObject *c) { return qobject_cast<QPushButton *>(c)->text(); }};
    k["date edit"] = {[](QWidget *f) { return named(new DateEdit(f), "edDate"); },
                      [](QObject *c) { return dateText(qobject_cast<DateEdit *>(c)->date()); }};
    k["spin"] = {[](QWidget *f) {
                     auto *spin = named(new QSpinBox(f), "seCount");
                     // Widened range so the "-42" row is held as it is; the default spin box range
                     // 0..99 would clamp it.
                     spin->setRange(-1000, 1000);
                     return spin;
                 },
                 [](QObject *c) { return QString::number(qobject_cast<QSpinBox *>(c)->value()); }};
    k["float spin"] = {[](QWidget *f) {
                           auto *spin = named(new QDoubleSpinBox(f), "seRate");
                           // Range and four decimals let 100000 and 0.25 be held exactly; the
                           // reader prints four decimals, so they show "100000.0000" and "0.2500".
                           spin->setRange(-1e18, 1e18);
                           spin->setDecimals(4);
                           return spin;
                       },
                       [](QObject *c) { return QString::number(qobject_cast<QDoubleSpinBox *>(c)->value(), 'f', 4); }};
    k["picker"] = {[](QWidget *f) {
                       auto *picker = named(new DateTimePicker(f), "dtpFrom");
                       // Preset time of day 03:04:05, which the "picker" row expects to survive a
                       // read that only takes the stored date.
                       picker->setDateTime(encodeDateTime(2020, 1, 2, 3, 4, 5, 0));
                       return picker;
                   },
                   [](QObject *c) { return dateText(qobject_cast<DateTimePicker *>(c)->dateTime()); }};
    k["picker ex"] = {[](QWidget *f) { return named(new TDateTimePickerEx(f), "dtpTo"); },
                      [](QObject *c) { return dateText(qobject_cast<TDateTimePickerEx *>(c)->dateTime()); }};
    k["font box"] = {[](QWidget *f) { return named(new FontComboBox(f), "cbFontName"); },
                     [](QObject *c) { return qobject_cast<FontComboBox *>(c)->fontName(); }};
    k["radio group"] = {[](QWidget *f) {
                            auto *group = named(new RadioGroup(f), "rgKind");
                            // Three items so the stored index "2" is valid.
                            group->setItems({"a", "b", "c"});
                            return group;
                        },
                        [](QObject *c) { return QString::number(qobject_cast<RadioGroup *>(c)->itemIndex()); }};
    k["page control"] = {[](QWidget *f) {
                             auto *tabs = named(new QTabWidget(f), "PageControl1");
                             // Two tabs so the stored index "1" is valid.
                             tabs->addTab(new QWidget, "1");
                             tabs->addTab(new QWidget, "2");
                             return tabs;
                         },
                         [](QObject *c) { return QString::number(qobject_cast<QTabWidget *>(c)->currentIndex()); }};
    k["string grid"] = {[](QWidget *f) {
                            auto *grid = named(new StringGrid(f), "sgList");
                            // Three columns to match the three widths of the stored layout
                            // "64|120|80|"; the reader joins them with spaces.
                            grid->setColumnCount(3);
                            return grid;
                        },
                        [](QObject *c) {
                            auto *grid = qobject_cast<StringGrid *>(c);
                            return QStringLiteral("%1 %2 %3")
                                .arg(grid->columnWidth(0))
                                .arg(grid->columnWidth(1))
                                .arg(grid->columnWidth(2));
                        }};
    k["colour box"] = {[](QWidget *f) { return named(new ColorBox(f), "cbColor"); },
                       [](QObject *c) { return QString::number(qobject_cast<ColorBox *>(c)->selected(), 16); }};
    k["splitter"] = {[](QWidget *f) {
                         auto *splitter = named(new Splitter(Qt::Horizontal, f), "Splitter1");
                         splitter->addWidget(new QWidget);
                         splitter->addWidget(new QWidget);
                         // Width 800 leaves room for a first pane of 120; the reader shows only
                         // the first pane size, which stays 120 when the stored text "200;300" is
                         // not applied.
                         splitter->resize(800, 100);
                         splitter->setFirstSize(120);
                         return splitter;
                     },
                     [](QObject *c) { return QString::number(qobject_cast<Splitter *>(c)->sizes().value(0)); }};
    k["label"] = {[](QWidget *f) { return named(new QLabel(f), "lblNote"); },
                  [](QObject *c) { return qobject_cast<QLabel *>(c)->text(); }};
    return k;
}

} // namespace

// Remembered control values on real widgets (offscreen) and a real INI file in the test
// environment's INI folder.
class TestCommIniLastData : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void numberTexts();
    void defaultForMissingOrEmpty_data();
    void defaultForMissingOrEmpty();
    void roundTrip_data();
    void roundTrip();
    void dataGridLayout();
    void writeWithoutReadLeavesTheFile();
    void refusedAddKeyAddsNothing();
    void unknownClass();
    void deletedControlIsSkipped();
    void plainPickerKeepsItsValueForZero();
    void readSendsNoSignals();
    void matchingIsByName();

private:
    // Same path is passed to every TCommIniLastData here, so what writeIni puts there is what Read
    // sees.
    QString iniPath() const { return env_->baseDir() + QStringLiteral("INI/Config.ini"); }
    void writeIni(const QStringList &lines);
    QByteArray iniBytes() const;
    QStringList warnings() const;

    std::unique_ptr<TestEnvironment> env_;
};

void TestCommIniLastData::init()
{
    // A new environment for each test, so no file or log line carries over between tests.
    env_ = std::make_unique<TestEnvironment>();
}

void TestCommIniLastData::cleanup()
{
    // Restores the default settings, because numberTexts and roundTrip set a comma decimal
    // separator.
    formatSettings() = FormatSettings();
    env_.reset();
}

void TestCommIniLastData::writeIni(const QStringList &lines)
{
    // The INI folder may not exist yet in a fresh environment.
    QDir().mkpath(env_->baseDir() + QStringLiteral("INI"));
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // CRLF endings with one after the last line as well, so every key line can be found as
    // "\r\nKEY=value\r\n" after a Write.
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

QByteArray TestCommIniLastData::iniBytes() const
{
    QFile file(iniPath());
    // A missing file reads as empty bytes rather than failing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList TestCommIniLastData::warnings() const
{
    // Only today's log lines marked "|WARN|" count, so tests can require an exact number of
    // warnings.
    return env_->todayLogLines().filter(QStringLiteral("|WARN|"));
}

void TestCommIniLastData::numberTexts()
{
    // Written with "." and no exponent whatever the separator setting, so they read back.
    formatSettings().decimalSeparator = u',';
    QCOMPARE(TCommIniLastData::FloatText(1e5), QStringLiteral("100000"));
    QCOMPARE(TCommIniLastData::FloatText(0.1), QStringLiteral("0.1"));
    QCOMPARE(TCommIniLastData::FloatText(-2.5e20), QStringLiteral("-250000000000000000000"));
    // Scaled by four decimals with trailing zeros dropped: 123456 gives "12.3456", 123000 gives
    // "12.3", 120000 gives "12".
    QCOMPARE(TCommIniLastData::CurrencyText(Currency::fromScaled(123456)), QStringLiteral("12.3456"));
    QCOMPARE(TCommIniLastData::CurrencyText(Currency::fromScaled(123000)), QStringLiteral("12.3"));
    QCOMPARE(TCommIniLastData::CurrencyText(Currency::fromScaled(120000)), QStringLiteral("12"));
    QCOMPARE(TCommIniLastData::CurrencyText(Currency::fromScaled(-5)), QStringLiteral("-0.0005"));
    // The most negative 64-bit value must still print, digit for digit, with its sign.
    QCOMPARE(TCommIniLastData::CurrencyText(Currency::fromScaled(std::numeric_limits<std::int64_t>::min())),
             QStringLiteral("-922337203685477.5808"));
}

void TestCommIniLastData::defaultForMissingOrEmpty_data()
{
    QTest::addColumn<QStringList>("file");
    // Three ways to have no usable value: no file, key absent from the section, key present but
    // empty; each must leave the default.
    QTest::newRow("no file") << QStringList();
    QTest::newRow("key missing") << QStringList{"[fTest]", "OTHER=1"};
    QTest::newRow("stored empty") << QStringList{"[fTest]", "EDCODE="};
}

void TestCommIniLastData::defaultForMissingOrEmpty()
{
    QFETCH(QStringList, file);
    // The "no file" row writes nothing, so Read meets a file that does not exist.
    if (!file.isEmpty())
        writeIni(file);
    QWidget form;
    auto *edit = named(new QLineEdit(&form), "edCode");
    edit->setText(QStringLiteral("typed"));
    TCommIniLastData last(iniPath(), kSection);
    // A numeric default that shows as the text "10", replacing what was typed, even when the key
    // is stored empty.
    last.AddKey(edit, 10);
    last.Read();
    // Loaded is true even when the file is missing.
    QVERIFY(last.Loaded());
    QCOMPARE(edit->text(), QStringLiteral("10"));
}

void TestCommIniLastData::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("written"); // "" when it depends on the machine
    const auto row = [](const char *name, const QString &kind, const QString &stored, const QString &shown,
                        const QString &written) { QTest::newRow(name) << kind << stored << shown << written; };

    // First installed family, so the row names a font that exists on this machine.
    const QString family = QFontDatabase::families().value(0);
    row("edit", "edit", "abc 가", "abc 가", "abc 가");
    // "True" checks the box; the next row's unknown text "maybe" leaves it unchecked and is
    // written back as "False".
    row("check box True", "check box", "True", "1", "True");
    row("check box unknown text", "check box", "maybe", "0", "False");
    row("combo box item", "combo box", "B", "1", "B");
    row("combo box, text not an item", "combo box", "Z", "0", "A");
    row("code list", "code list", "B01", "Busan", "B01");
    row("currency, comma separator set", "currency", "12.3456", "12.3456", "12.3456");
    row("gradient button", "gradient button", "Go", "Go", "Go");
    row("file name", "file name", "/tmp/a b.txt", "/tmp/a b.txt", "/tmp/a b.txt");
    row("directory", "directory", "/tmp/x", "/tmp/x", "/tmp/x");
    row("button", "button", "OK", "OK", "OK");
    // Dates are stored as yyyymmdd and shown at midnight.
    row("date edit", "date edit", "20170628", "2017-06-28 00:00:00", "20170628");
    row("spin", "spin", "-42", "-42", "-42");
    row("float spin", "float spin", "100000", "100000.0000", "100000");
    row("float spin, decimals", "float spin", "0.25", "0.2500", "0.25");
    // The plain picker takes the date and keeps its time of day.
    row("picker", "picker", "20170628134501", "2017-06-28 03:04:05", "20170628030405");
    row("picker ex", "picker ex", "20170628134501", "2017-06-28 13:45:01", "20170628134501");
    row("font box", "font box", family, family, family);
    row("radio group", "radio group", "2", "2", "2");
    row("page control", "page control", "1", "1", "1");
    row("string grid", "string grid", "64|120|80|", "64 120 80", "64|120|80|");
    row("colour box", "colour box", "255", "ff", "255");
    // A negative stored colour is kept and written back as the same negative number.
    row("colour box, system colour", "colour box", "-16777201", "ff00000f", "-16777201");
    // Four stored numbers set the first pane to 200; the written text is not checked because pane
    // sizes depend on the machine.
    row("splitter", "splitter", "200;300;150;300", "200", "");
    row("splitter, two items", "splitter", "200;300", "120", "");
    row("label", "label", "note", "note", "note");
}

void TestCommIniLastData::roundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    formatSettings().decimalSeparator = u',';
    // Looks up the factory and reader named by the row.
    const Kind k = kinds().value(kind);
    QWidget form;
    QObject *control = k.make(&form);
    TCommIniLastData last(iniPath(), kSection);
    // An empty default, so what shows comes from the stored value.
    last.AddKey(control, QString());
    // The key is taken from the section after AddKey, so the file below names the same key the
    // class will look up.
    const QString key = last.Section()->Key(0); // the control's name, upper-cased
    // Written after AddKey because the key is only known then, and before Read so Read sees it.
    writeIni({"[fTest]", key + QLatin1Char('=') + stored});
    last.Read();
    QVERIFY(last.Loaded());
    QCOMPARE(k.shown(control), shown);

    // Write after a successful Read, so the file is rewritten with the control's current value.
    last.Write();
    // Rows with an empty expectation are not checked; the match runs from CRLF to CRLF so only a
    // whole line counts, and a failure prints the file.
    if (!written.isEmpty())
        QVERIFY2(QString::fromUtf8(iniBytes())
                     .contains(QStringLiteral("\r\n") + key + QLatin1Char('=') + written + QStringLiteral("\r\n")),
                 iniBytes().constData());
}

void TestCommIniLastData::dataGridLayout()
{
    MemTable table;
    table.addField(QStringLiteral("CODE"), ftString, 10);
    table.addField(QStringLiteral("NAME"), ftString, 40);
    table.createDataSet();
    QWidget form;
    auto *grid = named(new DbGrid(&form), "dgList");
    grid->setDataSet(&table);
    // Initial widths 50 and 100; the stored layout "CODE,80,1|NAME,200,0|" gives field, width and
    // visibility for each column.
    grid->addColumn(QStringLiteral("CODE"), QStringLiteral("Code"), 50);
    grid->addColumn(QStringLiteral("NAME"), QStringLiteral("Name"), 100);
    writeIni({"[fTest]", "DGLIST=CODE,80,1|NAME,200,0|"});

    TCommIniLastData last(iniPath(), kSection);
    last.AddKey(grid, QString());
    last.Read();
    QVERIFY(last.Loaded());
    // Writing back the same text proves Read applied the widths 80 and 200 and the visibility
    // flags to the grid.
    last.Write();
    QVERIFY2(iniBytes().contains("\r\nDGLIST=CODE,80,1|NAME,200,0|\r\n"), iniBytes().constData());

    // Without the visibility: the columns' visibility is neither applied nor stored.
    TCommIniLastData noVisible(iniPath(), QStringLiteral("fOther"));
    // With ikcExcludeVisible the visibility part of each column entry stays empty, as in
    // "CODE,80,".
    noVisible.AddKey(grid, QString(), ikcExcludeVisible);
    // Marked loaded without a Read so this Write saves to the file.
    noVisible.SetLoaded(true);
    noVisible.Write();
    QVERIFY(iniBytes().contains("\r\nDGLIST=CODE,80,|NAME,200,|\r\n"));
}

void TestCommIniLastData::writeWithoutReadLeavesTheFile()
{
    // A comment line outside the section, to show a saving Write keeps the rest of the file.
    writeIni({"; kept", "[fTest]", "EDCODE=old"});
    const QByteArray before = iniBytes();
    QWidget form;
    auto *edit = named(new QLineEdit(&form), "edCode");
    edit->setText(QStringLiteral("new"));
    TCommIniLastData last(iniPath(), kSection);
    last.AddKey(edit, QString());
    // Before Read or SetLoaded, Write leaves the file byte for byte but still puts the control's
    // value into the section, as ValueRaw(0) shows.
    last.Write();
    QCOMPARE(iniBytes(), before);
    QCOMPARE(last.Section()->ValueRaw(0), QStringLiteral("new"));

    // SetLoaded marks the section loaded too, so the next Write saves.
    last.SetLoaded(true);
    QVERIFY(last.Section()->loaded());
    last.Write();
    QVERIFY(iniBytes().contains("\r\nEDCODE=new\r\n"));
    QVERIFY(iniBytes().contains("; kept"));
}

void TestCommIniLastData::refusedAddKeyAddsNothing()
{
    writeIni({"[fTest]", "EDCODE=stored"});
    QWidget form;
    // A plain QObject of a class AddKey refuses.
    QTimer timer;
    TCommIniLastData last(iniPath(), kSection);
    QVERIFY_THROWS_EXCEPTION(Exception, last.AddKey(&timer, QString()));
    try {
        last.AddKey(&timer, QString());
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("TCommIniLastData.AddKey() - Invalid component type \"QTimer\""));
    }
    // A refused control leaves both the control list and the section empty, so the keys added
    // later keep matching indexes.
    QCOMPARE(last.keyControlList_.size(), size_t(0));
    QCOMPARE(last.Section()->Count(), 0);

    // Later keys work as if nothing had happened.
    auto *edit = named(new QLineEdit(&form), "edCode");
    last.AddKey(edit, QString());
    last.Read();
    QVERIFY(last.Loaded());
    QCOMPARE(edit->text(), QStringLiteral("stored"));
    edit->setText(QStringLiteral("again"));
    last.Write();
    QVERIFY(iniBytes().contains("\r\nEDCODE=again\r\n"));

    // Value throws for a control that was never added, and the setting form of Value throws for an
    // unknown key.
    QVERIFY_THROWS_EXCEPTION(Exception, last.Value(&timer));
    try {
        last.Value(QStringLiteral("NOPE"), QStringLiteral("1"));
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("TCommIniLastData.Value() - KEY \"NOPE\" is not exist!"));
    }
}

void TestCommIniLastData::unknownClass()
{
    // A slider between two edits, stored between their keys in the file.
    writeIni({"[fTest]", "EDFIRST=one", "SLIDER=5", "EDLAST=three"});
    QWidget form;
    auto *first = named(new QLineEdit(&form), "edFirst");
    auto *slider = named(new QSlider(&form), "slider");
    auto *last = named(new QLineEdit(&form), "edLast");
    TCommIniLastData data(iniPath(), kSection);
    data.AddKey(first, QString());
    data.AddKey(slider, QString());
    data.AddKey(last, QString());
    data.Read();
    // Read stops at the slider: the first edit is filled, the last one is not, and Loaded stays
    // false.
    QVERIFY(!data.Loaded());
    QCOMPARE(first->text(), QStringLiteral("one"));
    QCOMPARE(last->text(), QString());
    const QStringList lines = warnings();
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].endsWith(QStringLiteral("|WARN|TCommIniLastData.Read(): Class \"QSlider\" is not defined!!\r\n")));
    // The unknown class is only logged as one warning; no dialog is shown.
    QCOMPARE(env_->dialogs().entries.size(), 0);

    // Write throws with the same text instead of logging it.
    try {
        data.Write();
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("TCommIniLastData.Write(): Class \"QSlider\" is not defined!!"));
    }
}

void TestCommIniLastData::deletedControlIsSkipped()
{
    writeIni({"[fTest]", "EDFIRST=one", "EDLAST=two"});
    QWidget form;
    auto *first = named(new QLineEdit(&form), "edFirst");
    auto *last = named(new QLineEdit(&form), "edLast");
    TCommIniLastData data(iniPath(), kSection);
    data.AddKey(first, QString());
    data.AddKey(last, QString());
    // The control is deleted after AddKey; Read and Write each skip its key with a warning and
    // carry on with the rest.
    delete first;
    data.Read();
    QVERIFY(data.Loaded());
    QCOMPARE(last->text(), QStringLiteral("two"));
    last->setText(QStringLiteral("changed"));
    data.Write();
    // The deleted control's key keeps its stored value "one" in the file.
    QVERIFY(iniBytes().contains("\r\nEDFIRST=one\r\n"));
    QVERIFY(iniBytes().contains("\r\nEDLAST=changed\r\n"));
    const QStringList lines = warnings();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].contains(QStringLiteral("TCommIniLastData.Read(): the control of key \"EDFIRST\"")));
    QVERIFY(lines[1].contains(QStringLiteral("TCommIniLastData.Write(): the control of key \"EDFIRST\"")));
}

void TestCommIniLastData::plainPickerKeepsItsValueForZero()
{
    // Both pickers are stored empty, with an edit after them to show reading goes on past them.
    writeIni({"[fTest]", "DTPFROM=", "DTPTO=", "EDLAST=after"});
    QWidget form;
    auto *plain = named(new DateTimePicker(&form), "dtpFrom");
    const TDateTime kept = encodeDateTime(2020, 1, 2, 3, 4, 5, 0);
    plain->setDateTime(kept);
    auto *blankable = named(new TDateTimePickerEx(&form), "dtpTo");
    blankable->setDateTime(kept);
    auto *edit = named(new QLineEdit(&form), "edLast");
    TCommIniLastData data(iniPath(), kSection);
    data.AddKey(plain, QString());
    data.AddKey(blankable, QString());
    data.AddKey(edit, QString());
    data.Read();
    QVERIFY(data.Loaded());
    // An empty value leaves the plain picker at its preset, while the blankable one goes to 0 and
    // reports blank.
    QCOMPARE(plain->dateTime(), kept);
    QCOMPARE(blankable->dateTime(), 0.0);
    QVERIFY(blankable->IsBlank());
    QCOMPARE(edit->text(), QStringLiteral("after"));
}

void TestCommIniLastData::readSendsNoSignals()
{
    // Each value differs from the control's starting state, so reading really changes every one of
    // them.
    writeIni({"[fTest]", "EDCODE=x", "CHKUSE=True", "CBKIND=B", "SECOUNT=7", "BTNGRAD=Go"});
    QWidget form;
    const QMap<QString, Kind> k = kinds();
    auto *edit = qobject_cast<QLineEdit *>(k["edit"].make(&form));
    auto *check = qobject_cast<QCheckBox *>(k["check box"].make(&form));
    auto *combo = qobject_cast<QComboBox *>(k["combo box"].make(&form));
    auto *spin = qobject_cast<QSpinBox *>(k["spin"].make(&form));
    auto *button = qobject_cast<TGradRoundBtn *>(k["gradient button"].make(&form));
    // Spies on the change signals of four controls; the gradient button gets none.
    QSignalSpy edited(edit, &QLineEdit::textChanged);
    QSignalSpy toggled(check, &QCheckBox::toggled);
    QSignalSpy picked(combo, &QComboBox::currentIndexChanged);
    QSignalSpy stepped(spin, &QSpinBox::valueChanged);
    TCommIniLastData data(iniPath(), kSection);
    for (QObject *control : std::initializer_list<QObject *>{edit, check, combo, spin, button})
        data.AddKey(control, QString());
    data.Read();
    QVERIFY(data.Loaded());
    QCOMPARE(edit->text(), QStringLiteral("x"));
    QVERIFY(check->isChecked());
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(spin->value(), 7);
    QCOMPARE(button->text(), QStringLiteral("Go"));
    // The values changed but none of the change signals were emitted during Read.
    QCOMPARE(edited.count() + toggled.count() + picked.count() + stepped.count(), 0);
}

void TestCommIniLastData::matchingIsByName()
{
    // Two forms, with b's name differing from a's only in case.
    QWidget formA;
    QWidget formB;
    auto *a = named(new QLineEdit(&formA), "edName");
    auto *b = named(new QLineEdit(&formB), "EDNAME");
    auto *other = named(new QLabel(&formA), "lblOther");
    TCommIniLastData data(iniPath(), kSection);
    data.AddKey(a, QStringLiteral("def"));
    // A key with no control, given a numeric default that reads back as "5".
    data.AddKey(QStringLiteral("Plain"), 5);
    // Lookup goes by object name ignoring case, not by pointer or form, so b finds a's entry at
    // index 0.
    QCOMPARE(data.IndexOf(b), 0);
    QCOMPARE(data.IndexOf(other), -1);
    QCOMPARE(data.Key(b), QStringLiteral("EDNAME"));
    QCOMPARE(data.Key(other), QString());
    // Plain key names also match ignoring case.
    QCOMPARE(data.IndexOf(QStringLiteral("plain")), 1);
    QCOMPARE(data.Value(QStringLiteral("PLAIN")), QStringLiteral("5"));
    // Set in one case and read back in another.
    data.Value(QStringLiteral("plain"), QStringLiteral("6"));
    QCOMPARE(data.Value(QStringLiteral("Plain")), QStringLiteral("6"));
    // b resolves to a's entry and so gives its default "def".
    QCOMPARE(data.Value(b), QStringLiteral("def"));
    // An unknown key reads as empty text, whereas setting one throws.
    QCOMPARE(data.Value(QStringLiteral("missing")), QString());
}

QTEST_MAIN(TestCommIniLastData)
#include "tst_comminilastdata.moc"
