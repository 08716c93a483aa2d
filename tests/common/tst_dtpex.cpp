/*
 * Widget tests drive TDateTimePickerEx, a date-time picker whose value 0 can mean blank, through
 * focus changes, key presses and its calendar drop-down. init builds a fresh, shown form that
 * holds a line edit and the picker and gives the focus to the line edit, so each slot starts with
 * an unfocused, non-blank picker; cleanup destroys the form and its children. The slots cover how
 * 0 is stored and shown, how entering a blank field offers the current time and leaving it
 * restores the blank, which time parts each format lets the editor show, day clamping, and when a
 * format change is actually applied.
 */
#include "common/DTPEx.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

// The blank-capable picker on real widgets (offscreen): focus moves, keys and the calendar as
// a user drives them.
class TestDTPEx : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void zeroIsBlank();
    void noBlankStateWithCheckBox();
    void enterOffersNowLeavingBlanks();
    void f2OrAChangeKeepsTheOffer_data();
    void f2OrAChangeKeepsTheOffer();
    void f2OnAFieldThatWasNotBlank();
    void dayClampedToTheMonth_data();
    void dayClampedToTheMonth();
    void formatDecidesShownTimeParts_data();
    void formatDecidesShownTimeParts();
    void emptyFormatStoresTheDateOnly();
    void calendarDateTakenAfterCloseUp();
    void equalFormatTextChangesNothing();

private:
    // A form with the picker and a line edit to move the focus to.
    std::unique_ptr<QWidget> form_;
    // These pointers are owned by form_ through Qt parenting and are valid only between init and
    // cleanup.
    TDateTimePickerEx *picker_ = nullptr;
    QLineEdit *other_ = nullptr;
};

void TestDTPEx::init()
{
    form_ = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(form_.get());
    other_ = new QLineEdit(form_.get());
    picker_ = new TDateTimePickerEx(form_.get());
    layout->addWidget(other_);
    layout->addWidget(picker_);
    form_->show();
    // Waiting for the window to be exposed means that later focus changes and key clicks reach a
    // visible widget.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    // Focus starts on the line edit, so giving focus to the picker is a real focus-in.
    other_->setFocus(Qt::TabFocusReason);
}

void TestDTPEx::cleanup()
{
    form_.reset();
}

void TestDTPEx::zeroIsBlank()
{
    // A new picker holds a non-zero value; setting 0 makes it blank, shows a single space and
    // reads back as 0.
    QVERIFY(picker_->dateTime() != 0);
    QVERIFY(!picker_->IsBlank());
    picker_->setDateTime(0);
    QVERIFY(picker_->IsBlank());
    QCOMPARE(picker_->dateTime(), 0.0);
    QCOMPARE(picker_->edit()->text(), QStringLiteral(" "));
    // The date property of the plain picker takes 0 as well.
    picker_->setDateTime(encodeDate(2024, 5, 1));
    picker_->setDate(0);
    QVERIFY(picker_->IsBlank());

    picker_->setDateTime(encodeDateTime(2024, 5, 1, 9, 5, 7, 0));
    QVERIFY(!picker_->IsBlank());
    // Any non-zero value clears the blank, and the default format shows the date and the time down
    // to seconds.
    QCOMPARE(picker_->edit()->text(), QStringLiteral("2024-05-01 09:05:07"));
}

void TestDTPEx::noBlankStateWithCheckBox()
{
    // With the check box shown, 0 is stored as a plain value and never means blank.
    picker_->setShowCheckbox(true);
    picker_->setDateTime(encodeDate(2024, 5, 1));
    picker_->setDateTime(0);
    QVERIFY(!picker_->IsBlank());
    QCOMPARE(picker_->dateTime(), 0.0);
    // The check box is left alone.
    QVERIFY(picker_->checked());
}

void TestDTPEx::enterOffersNowLeavingBlanks()
{
    picker_->setDateTime(0);
    QSignalSpy changed(picker_, &DateTimePicker::changed);
    const TDateTime before = nowDateTime();
    picker_->setFocus(Qt::TabFocusReason);
    // Focusing a blank picker fills in the current time and records that it was blank; the lower
    // bound allows one second before the call.
    QVERIFY(picker_->WasBlank());
    QVERIFY(!picker_->IsBlank());
    QVERIFY(picker_->dateTime() >= before - 1.0 / 86400);
    QVERIFY(picker_->dateTime() <= nowDateTime());
    QVERIFY(picker_->edit()->text().trimmed().size() > 0);

    // Leaving without a key press or a change returns the field to blank and emits no changed
    // signal.
    other_->setFocus(Qt::TabFocusReason);
    QVERIFY(picker_->IsBlank());
    QCOMPARE(picker_->dateTime(), 0.0);
    QCOMPARE(picker_->edit()->text(), QStringLiteral(" "));
    QCOMPARE(changed.count(), 0);
}

void TestDTPEx::f2OrAChangeKeepsTheOffer_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("changes");
    // F2 accepts the offered time just as an edit does: either way leaving keeps the value, and
    // changed fires once.
    QTest::newRow("F2") << int(Qt::Key_F2) << 1;
    QTest::newRow("a change") << int(Qt::Key_Up) << 1;
}

void TestDTPEx::f2OrAChangeKeepsTheOffer()
{
    QFETCH(int, key);
    QFETCH(int, changes);
    picker_->setDateTime(0);
    picker_->setFocus(Qt::TabFocusReason);
    QSignalSpy changed(picker_, &DateTimePicker::changed);
    QTest::keyClick(picker_->edit(), Qt::Key(key));
    QVERIFY(!picker_->WasBlank());
    other_->setFocus(Qt::TabFocusReason);
    QVERIFY(!picker_->IsBlank());
    QVERIFY(picker_->dateTime() != 0);
    QCOMPARE(changed.count(), changes);
}

void TestDTPEx::f2OnAFieldThatWasNotBlank()
{
    picker_->setDateTime(encodeDate(2024, 5, 1));
    picker_->setFocus(Qt::TabFocusReason);
    QSignalSpy changed(picker_, &DateTimePicker::changed);
    QTest::keyClick(picker_->edit(), Qt::Key_F2);
    // On a field that was not blank, F2 neither emits changed nor alters the value.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(picker_->dateTime(), encodeDate(2024, 5, 1));
}

void TestDTPEx::dayClampedToTheMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("clamped");
    // The day is clamped to the month's last day with Gregorian leap years: 1900 is not a leap
    // year, 2000 is.
    QTest::newRow("31 April") << 2024 << 4 << 31 << 30;
    QTest::newRow("30 Feb leap") << 2024 << 2 << 30 << 29;
    QTest::newRow("30 Feb") << 2023 << 2 << 30 << 28;
    QTest::newRow("29 Feb 1900") << 1900 << 2 << 29 << 28;
    QTest::newRow("29 Feb 2000") << 2000 << 2 << 29 << 29;
    QTest::newRow("31 Dec") << 2023 << 12 << 31 << 31;
}

void TestDTPEx::dayClampedToTheMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, clamped);
    QCOMPARE(TDateTimePickerEx::ClampDayToMonth(year, month, day), clamped);
}

void TestDTPEx::formatDecidesShownTimeParts_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QTime>("shown");
    // The editor shows only the time parts the format names: a date-only format shows midnight,
    // "HH" keeps the hours, "t" without an hour keeps hours and minutes, and "tt" or an empty
    // format keep everything down to milliseconds.
    QTest::newRow("date only") << "yyyy-MM-dd" << QTime(0, 0);
    QTest::newRow("hours and minutes") << "yyyy-MM-dd HH:mm" << QTime(13, 45);
    QTest::newRow("hours only") << "yyyy-MM-dd HH" << QTime(13, 0);
    QTest::newRow("seconds") << "HH:mm:ss" << QTime(13, 45, 10);
    QTest::newRow("am/pm tt") << "yyyy-MM-dd hh:mm tt" << QTime(13, 45, 10, 500);
    QTest::newRow("am/pm t, no hour") << "yyyy-MM-dd t" << QTime(13, 45);
    QTest::newRow("empty") << "" << QTime(13, 45, 10, 500);
}

void TestDTPEx::formatDecidesShownTimeParts()
{
    QFETCH(QString, format);
    QFETCH(QTime, shown);
    picker_->SetFormatString(format);
    const TDateTime value = encodeDateTime(2024, 5, 1, 13, 45, 10, 500);
    picker_->setDateTime(value);
    QCOMPARE(picker_->edit()->dateTime(), QDateTime(QDate(2024, 5, 1), shown));
    // Whatever the editor shows, dateTime() still returns the full stored value.
    QCOMPARE(picker_->dateTime(), value);
}

void TestDTPEx::emptyFormatStoresTheDateOnly()
{
    picker_->SetFormatString(QString());
    picker_->setDateTime(encodeDateTime(2024, 5, 1, 13, 45, 10, 500));
    picker_->setFocus(Qt::TabFocusReason);
    // Up on the year section: a date picked by the user.
    QTest::keyClick(picker_->edit(), Qt::Key_Up);
    // With an empty format the user's change keeps only the date, so 13:45:10.500 becomes midnight
    // of 2025-05-01.
    QCOMPARE(picker_->dateTime(), encodeDate(2025, 5, 1));
}

void TestDTPEx::calendarDateTakenAfterCloseUp()
{
    picker_->setDateTime(encodeDateTime(2024, 5, 1, 10, 0, 0, 0));
    picker_->SetFormatString(QStringLiteral("yyyy-MM-dd"));
    picker_->setFocus(Qt::TabFocusReason);
    QSignalSpy changed(picker_, &DateTimePicker::changed);
    // The drop-down arrow at the right end of the field.
    QDateTimeEdit *edit = picker_->edit();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 5, edit->height() / 2));
    QCalendarWidget *calendar = picker_->edit()->calendarWidget();
    // QTRY_VERIFY polls because the popup opens through the event loop.
    QTRY_VERIFY(calendar->isVisible());
    QVERIFY(picker_->droppedDown());
    calendar->setSelectedDate(QDate(2024, 5, 20));
    // Return on the calendar's table picks the selected date and closes the popup.
    QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Return);
    QTRY_VERIFY(!calendar->isVisible());
    QVERIFY(!picker_->droppedDown());
    // The value is taken on close-up, and the 10:00 time is gone, which matches the date-only
    // format.
    QCOMPARE(picker_->dateTime(), encodeDate(2024, 5, 20));
    // The test only requires that changed fired at least once.
    QVERIFY(changed.count() >= 1);
}

void TestDTPEx::equalFormatTextChangesNothing()
{
    // formatApplications counts how often a format is applied; setting a blank text or a format
    // string equal to the current one must leave the count unchanged.
    const int before = picker_->formatApplications();
    picker_->SetFormatBlank(QStringLiteral("''"));
    picker_->SetFormatString(picker_->FormatString());
    QCOMPARE(picker_->formatApplications(), before);
    picker_->SetFormatBlank(QStringLiteral("'--'"));
    // A different blank text is applied once and raises the count by one.
    QCOMPARE(picker_->formatApplications(), before + 1);
    picker_->setDateTime(0);
    // The blank text is a quoted literal, so a blank picker shows "--" without the quotes.
    QCOMPARE(picker_->edit()->text(), QStringLiteral("--"));
}

QTEST_MAIN(TestDTPEx)
#include "tst_dtpex.moc"
