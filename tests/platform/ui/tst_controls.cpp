/*
 * Tests the control-layer widgets on the offscreen platform, some through simulated keys and
 * clicks. Most tests build their widget locally, while the dialog test swaps in a recording dialog
 * service that answers file and folder choices from a queue and logs each request. The checks
 * cover signal blocking by silently(), input-length limits, currency and date editing, and the
 * conversion of filter and format strings to Qt's forms. They also cover radio and colour
 * selection, font choice, check-list notifications and splitter sizes.
 */
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/ui/CheckListBox.h"
#include "platform/ui/ColorBox.h"
#include "platform/ui/CurrencyEdit.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/DirectoryEdit.h"
#include "platform/ui/FileNameEdit.h"
#include "platform/ui/FontComboBox.h"
#include "platform/ui/InputLength.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Silently.h"
#include "platform/ui/Splitter.h"
#include "tests/support/RecordingDialogService.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

// The widgets of the control layer on the offscreen platform, driven by simulated keys and
// mouse clicks where the user's path matters.
class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void silentlyBlocksTheObjectAndComesBack();
    void silentlyBlocksRadioSiblings();
    void maxInputLengthLimitsTypingOnly();
    void currencyEditKeepsTheValue();
    void fileFilterForQt_data();
    void fileFilterForQt();
    void pathEditsBrowseThroughTheDialogService();
    void dateEditBlankState();
    void pickerZeroValue();
    void pickerSetDateKeepsTime();
    void pickerFormatLetters_data();
    void pickerFormatLetters();
    void radioGroupIndexClamped();
    void colorBoxKeepsEveryColour_data();
    void colorBoxKeepsEveryColour();
    void fontComboBoxExactFamilyOnly();
    void checkListReportsOnlyUserMarks();
    void splitterGivesTheFirstControlExactly();
};

void TestControls::silentlyBlocksTheObjectAndComesBack()
{
    QLineEdit edit;
    QSignalSpy spy(&edit, &QLineEdit::textChanged);
    // silently blocks the widget's signals only for the call, so textChanged never fires for a.
    silently(&edit, [&] { edit.setText(QStringLiteral("a")); });
    QCOMPARE(spy.count(), 0);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, silently(&edit, [&] {
                                 edit.setText(QStringLiteral("b"));
                                 throw std::runtime_error("set failed");
                             }));
    // Even when the lambda throws, the blocking is undone and the exception passes out, as
    // signalsBlocked and the later emission show.
    QCOMPARE(spy.count(), 0);
    QVERIFY(!edit.signalsBlocked());
    edit.setText(QStringLiteral("c"));
    QCOMPARE(spy.count(), 1);
}

void TestControls::silentlyBlocksRadioSiblings()
{
    QWidget parent;
    auto *a = new QRadioButton(QStringLiteral("a"), &parent);
    auto *b = new QRadioButton(QStringLiteral("b"), &parent);
    a->setChecked(true);
    QSignalSpy spyA(a, &QRadioButton::toggled);
    QSignalSpy spyB(b, &QRadioButton::toggled);
    // Checking b unchecks a through auto-exclusivity, and neither button emits toggled, so the
    // sibling is blocked as well.
    silently(b, [&] { b->setChecked(true); });
    QVERIFY(!a->isChecked());
    QCOMPARE(spyA.count(), 0);
    QCOMPARE(spyB.count(), 0);
    // Outside silently, both buttons report the switch.
    a->setChecked(true);
    QCOMPARE(spyA.count(), 1);
    QCOMPARE(spyB.count(), 1);
}

void TestControls::maxInputLengthLimitsTypingOnly()
{
    QLineEdit edit;
    setMaxInputLength(&edit, 5);
    QCOMPARE(maxInputLength(&edit), 5);
    // Text set by code is not cut to the limit; only typing is.
    edit.setText(QStringLiteral("abcdef"));
    QCOMPARE(edit.text(), QStringLiteral("abcdef"));
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("abcdefgh"));
    QCOMPARE(edit.text(), QStringLiteral("abcde"));
    // A limit of 0 removes the cap, so typing goes past five characters.
    setMaxInputLength(&edit, 0);
    QCOMPARE(maxInputLength(&edit), 0);
    QTest::keyClicks(&edit, QStringLiteral("fg"));
    QCOMPARE(edit.text(), QStringLiteral("abcdefg"));
}

void TestControls::currencyEditKeepsTheValue()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new CurrencyEdit(&form);
    auto *other = new QLineEdit(&form);
    layout->addWidget(edit);
    layout->addWidget(other);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Focus starts on the other field so that the currency edit shows its formatted text.
    other->setFocus(Qt::TabFocusReason);

    QSignalSpy spy(edit, &CurrencyEdit::changed);
    // value keeps full precision while the shown text is rounded: 1234.5678 shows as 1,234.57.
    edit->setValue(1234.5678);
    QCOMPARE(edit->value(), 1234.5678);
    QCOMPARE(edit->text(), QStringLiteral("1,234.57"));
    edit->setDisplayFormat(QStringLiteral("#,##0.0000 'won'"));
    QCOMPARE(edit->text(), QStringLiteral("1,234.5678 won"));
    // Only setValue emitted changed; the format change altered the text but not the value.
    QCOMPARE(spy.count(), 1);

    // Focused, the plain number is edited; typing replaces the selected text.
    edit->setFocus(Qt::TabFocusReason);
    QCOMPARE(edit->text(), QStringLiteral("1234.5678"));
    // The typed text replaced the whole selection, so value becomes 12.3456.
    QTest::keyClicks(edit, QStringLiteral("12.3456"));
    QCOMPARE(edit->value(), 12.3456);
    // A letter is not accepted in the number, so the text stays as it was.
    QTest::keyClicks(edit, QStringLiteral("x"));
    QCOMPARE(edit->text(), QStringLiteral("12.3456"));
    other->setFocus(Qt::TabFocusReason);
    // Leaving the field applies the display format again.
    QCOMPARE(edit->text(), QStringLiteral("12.3456 won"));
    QCOMPARE(edit->value(), 12.3456);
}

void TestControls::fileFilterForQt_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    // Each description|pattern pair becomes one Qt entry, the entries are joined by ;;, and *.*
    // becomes *.
    QTest::newRow("database") << "Firebird Database (*.fdb)|*.fdb|All files (*.*)|*.*"
                              << "Firebird Database (*.fdb);;All files (*)";
    // A description without parentheses gets its patterns appended, with ; turned into a space:
    // Images|*.png;*.jpg gives Images (*.png *.jpg).
    QTest::newRow("two patterns") << "Images|*.png;*.jpg"
                                  << "Images (*.png *.jpg)";
    // A trailing description with no pattern after it is dropped.
    QTest::newRow("odd tail dropped") << "Text (*.txt)|*.txt|Broken"
                                      << "Text (*.txt)";
    QTest::newRow("none") << ""
                          << "";
}

void TestControls::fileFilterForQt()
{
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(FileNameEdit::qtFilter(filter), qt);
}

void TestControls::pathEditsBrowseThroughTheDialogService()
{
    ScopedRecordingDialogs dialogs;
    FileNameEdit file;
    file.setFilter(QStringLiteral("Firebird Database (*.fdb)|*.fdb"));
    file.setInitialDir(QStringLiteral("/data"));
    QSignalSpy spy(&file, &FileNameEdit::changed);
    // The recording service answers the next file choice with this queued path.
    dialogs->paths << QStringLiteral("/data/seoul.fdb");
    QTest::mouseClick(file.browseButton(), Qt::LeftButton);
    QCOMPARE(file.fileName(), QStringLiteral("/data/seoul.fdb"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(dialogs->entries.size(), 1);
    QCOMPARE(dialogs->entries[0].kind, RecordingDialogService::Kind::FileChoice);
    // The dialog starts in the initial directory and receives the filter in its Qt form.
    QCOMPARE(dialogs->entries[0].text, QStringLiteral("/data"));
    QCOMPARE(dialogs->entries[0].filter, QStringLiteral("Firebird Database (*.fdb)"));

    // Cancelled: nothing changes; the next browse starts at the current name.
    QTest::mouseClick(file.browseButton(), Qt::LeftButton);
    QCOMPARE(file.fileName(), QStringLiteral("/data/seoul.fdb"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(dialogs->entries[1].text, QStringLiteral("/data/seoul.fdb"));

    DirectoryEdit dir;
    dialogs->paths << QStringLiteral("/backup");
    QTest::mouseClick(dir.browseButton(), Qt::LeftButton);
    QCOMPARE(dir.text(), QStringLiteral("/backup"));
    // A directory edit asks for a folder, not a file.
    QCOMPARE(dialogs->entries[2].kind, RecordingDialogService::Kind::FolderChoice);
}

void TestControls::dateEditBlankState()
{
    DateEdit edit;
    // A date of 0.0 is the blank state, which the edit shows as a single space.
    QCOMPARE(edit.date(), 0.0);
    QCOMPARE(edit.edit()->text(), QStringLiteral(" "));
    // The time part, 13:00, is dropped, so date() equals the plain date.
    edit.setDate(encodeDateTime(2024, 2, 29, 13, 0, 0, 0));
    QCOMPARE(edit.date(), encodeDate(2024, 2, 29));
    QCOMPARE(edit.edit()->text(), QStringLiteral("2024-02-29"));
    edit.setDate(0);
    QCOMPARE(edit.edit()->text(), QStringLiteral(" "));
}

void TestControls::pickerZeroValue()
{
    DateTimePicker plain;
    plain.setDateTime(encodeDate(2024, 5, 1));
    try {
        // Without a checkbox, a zero value is refused with EDateTimeError and the earlier value
        // stays.
        plain.setDateTime(0);
        QFAIL("no exception");
    } catch (const Exception &e) {
        QCOMPARE(e.className(), QStringLiteral("EDateTimeError"));
    }
    QCOMPARE(plain.dateTime(), encodeDate(2024, 5, 1));

    DateTimePicker withBox;
    withBox.setShowCheckbox(true);
    withBox.setDateTime(encodeDate(2024, 5, 1));
    QSignalSpy spy(&withBox, &DateTimePicker::changed);
    // With a checkbox, a zero value clears the tick instead, keeps the stored value and emits
    // nothing.
    withBox.setDateTime(0);
    QVERIFY(!withBox.checked());
    QCOMPARE(withBox.dateTime(), encodeDate(2024, 5, 1));
    QCOMPARE(spy.count(), 0);

    // Ticking by hand sets a value again.
    withBox.show();
    QVERIFY(QTest::qWaitForWindowExposed(&withBox));
    // Only the user's click emits changed.
    QTest::mouseClick(withBox.checkBox(), Qt::LeftButton);
    QVERIFY(withBox.checked());
    QCOMPARE(spy.count(), 1);
}

void TestControls::pickerSetDateKeepsTime()
{
    DateTimePicker picker;
    picker.setDateTime(encodeDateTime(2024, 5, 1, 9, 30, 0, 0));
    // Only the date part of the argument is taken: 15:00 is ignored and 09:30 is kept.
    picker.setDate(encodeDateTime(2024, 6, 2, 15, 0, 0, 0));
    QCOMPARE(picker.dateTime(), encodeDateTime(2024, 6, 2, 9, 30, 0, 0));
    picker.setFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    QCOMPARE(picker.edit()->text(), QStringLiteral("2024-06-02 09:30"));
}

void TestControls::pickerFormatLetters_data()
{
    QTest::addColumn<QString>("picker");
    QTest::addColumn<QString>("qt");
    QTest::newRow("date") << "yyyy-MM-dd"
                          << "yyyy-MM-dd";
    QTest::newRow("time") << "HH:mm:ss"
                          << "HH:mm:ss";
    // Both tt and t map to Qt's AP marker.
    QTest::newRow("tt") << "hh:mm tt"
                        << "hh:mm AP";
    QTest::newRow("t") << "h:mm t"
                       << "h:mm AP";
    QTest::newRow("literal kept") << "dd 'at' HH"
                                  << "dd 'at' HH";
    // z is expected to come out quoted, so Qt prints it literally instead of reading it as
    // milliseconds.
    QTest::newRow("letter Qt reads, quoted") << "HH:mm:ss.z"
                                             << "HH:mm:ss.'z'";
}

void TestControls::pickerFormatLetters()
{
    QFETCH(QString, picker);
    QFETCH(QString, qt);
    QCOMPARE(DateTimePicker::qtDisplayFormat(picker), qt);
}

void TestControls::radioGroupIndexClamped()
{
    RadioGroup group;
    group.setItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    QCOMPARE(group.itemIndex(), -1);
    // An index past the end clamps to the last item, 2; any negative index gives -1 with no button
    // checked.
    group.setItemIndex(7);
    QCOMPARE(group.itemIndex(), 2);
    group.setItemIndex(-5);
    QCOMPARE(group.itemIndex(), -1);
    const auto buttons = group.findChildren<QRadioButton *>();
    QVERIFY(std::none_of(buttons.begin(), buttons.end(), [](QRadioButton *b) { return b->isChecked(); }));

    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    QSignalSpy spy(&group, &RadioGroup::clicked);
    group.setItemIndex(0);
    // Setting the index by code does not emit clicked; the mouse click below does.
    QCOMPARE(spy.count(), 0);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    QCOMPARE(group.itemIndex(), 1);
    QCOMPARE(spy.count(), 1);
}

void TestControls::colorBoxKeepsEveryColour_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<QString>("shown");
    // A colour matching a named entry shows its name; any other value shows Custom and still reads
    // back unchanged.
    QTest::newRow("standard red") << quint32(0x0000FF) << "Red";
    QTest::newRow("any rgb") << quint32(0x123456) << "Custom";
    QTest::newRow("system btnface") << quint32(0xFF00000F) << "Custom";
    QTest::newRow("none") << quint32(0x1FFFFFFF) << "Custom";
}

void TestControls::colorBoxKeepsEveryColour()
{
    QFETCH(quint32, color);
    QFETCH(QString, shown);
    ColorBox box;
    QSignalSpy spy(&box, &ColorBox::changed);
    box.setSelected(color);
    QCOMPARE(box.selected(), color);
    QCOMPARE(box.currentText(), shown);
    // Each setSelected call emits changed once.
    QCOMPARE(spy.count(), 1);
}

void TestControls::fontComboBoxExactFamilyOnly()
{
    FontComboBox box;
    QVERIFY(box.count() > 0);
    // The last listed family is used because it is known to exist on this machine.
    const QString family = box.itemText(box.count() - 1);
    box.setFontName(family);
    QCOMPARE(box.fontName(), family);
    // A family the machine lacks leaves the selection, and the name, as they were.
    box.setFontName(QStringLiteral("No Such Family 12345"));
    QCOMPARE(box.fontName(), family);
}

void TestControls::checkListReportsOnlyUserMarks()
{
    CheckListBox list;
    list.addCheckItem(QStringLiteral("Seoul"));
    // The second argument starts Busan checked.
    list.addCheckItem(QStringLiteral("Busan"), true);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy spy(&list, &CheckListBox::clickCheck);

    // Neither setChecked nor a direct change to the item emits clickCheck; after both, exactly one
    // item is checked.
    list.setChecked(0, true);
    list.item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(list.checkedCount(), 1);
    // An index past the items reads as unchecked.
    QVERIFY(!list.checked(5));

    // The mark's box at the left of the item.
    const QRect r = list.visualItemRect(list.item(1));
    // The click lands 10 pixels right of the item's left edge, halfway down.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
    QVERIFY(list.checked(1));
    QCOMPARE(spy.count(), 1);
    // The signal's argument is the row index.
    QCOMPARE(spy.at(0).at(0).toInt(), 1);

    list.setCurrentRow(0);
    // Space toggles the mark of the current row and reports it as a click does.
    QTest::keyClick(list.viewport(), Qt::Key_Space);
    QVERIFY(!list.checked(0));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
}

void TestControls::splitterGivesTheFirstControlExactly()
{
    Splitter splitter;
    splitter.setHandleWidth(4);
    QCOMPARE(splitter.firstControl(), nullptr);
    splitter.setFirstSize(100); // nothing to size
    auto *left = new QLabel(QStringLiteral("left"));
    splitter.addWidget(left);
    QCOMPARE(splitter.firstControl(), left);
    QCOMPARE(splitter.secondControl(), nullptr);
    auto *right = new QLabel(QStringLiteral("right"));
    splitter.addWidget(right);
    // The 404-pixel width, less the 4-pixel handle, leaves 400 for the two controls.
    splitter.resize(404, 100);
    splitter.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splitter));

    // Giving 200 to the first control leaves 200 for the second.
    splitter.setFirstSize(200);
    QCOMPARE(left->width(), 200);
    QCOMPARE(right->width(), 200);
    // A size larger than the room clamps to 400, and the second control shrinks to zero width.
    splitter.setFirstSize(1000);
    QCOMPARE(left->width(), 400);
    QCOMPARE(Splitter::controlSize(right), QSize(0, 100));
    // A null control reports an empty size.
    QCOMPARE(Splitter::controlSize(nullptr), QSize(0, 0));
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
