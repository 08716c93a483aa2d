/*
 * Extends the platform date-time picker so that a value of 0 shows as a blank text instead of a
 * date, and so that values the user picks are repaired and trimmed to the time parts the format
 * shows. When there is no check box, shownValue switches the blank display on and off as the value
 * crosses 0 and records this in FIsBlank. enter, exit and F2 use FWasBlank to offer the current
 * time on entry and take it back on exit unless the user kept it. dropDown and closeUp save and
 * restore FLastDateTime around the drop-down, and userChange writes it.
 */
#include "common/DTPEx.h"

#include "platform/core/FormatSettings.h"
#include "platform/core/Strings.h"

#include <QDate>
#include <QTime>
#include <cmath>

TDateTimePickerEx::TDateTimePickerEx(QWidget *parent)
    : DateTimePicker(parent), FFormatString(formatSettings().shortDateFormat + QStringLiteral(" HH:mm:ss")),
      FFormatBlank(QStringLiteral("''"))
{
    // Starting from the current value means a closeUp before any dropDown restores the value the
    // picker already had.
    FLastDateTime = dateTime();
    applyFormat();
}

void TDateTimePickerEx::SetFormatString(const QString &value)
{
    if (value == FFormatString)
        return;
    FFormatString = value;
    // Only real changes are counted, since equal values return above; the constructor's
    // applyFormat call is not counted.
    ++nFormatApplications_;
    applyFormat();
}

void TDateTimePickerEx::SetFormatBlank(const QString &value)
{
    if (value == FFormatBlank)
        return;
    FFormatBlank = value;
    ++nFormatApplications_;
    applyFormat();
}

// The blank text while the value is 0, the format string otherwise.
void TDateTimePickerEx::applyFormat()
{
    showCurrentFormat();
    reshow();
}

void TDateTimePickerEx::showCurrentFormat()
{
    // The blank text is passed only while the value is 0; otherwise an empty QString is passed,
    // and blankText itself never returns one.
    showFormat(qtDisplayFormat(FFormatString), dateTime() == 0 ? blankText() : QString());
}

QString TDateTimePickerEx::blankText() const
{
    QString text = FFormatBlank;
    // Every single quote is dropped, so "'none'" shows as none and the default "''" becomes empty,
    // then a single space.
    text.remove(QLatin1Char('\''));
    // An empty special text would switch the blank display off.
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

bool TDateTimePickerEx::checkEmptyDate()
{
    update();
    return true;
}

QDateTime TDateTimePickerEx::shownValue(TDateTime value)
{
    // With a check box shown, the blank flags and the blank display are left untouched.
    if (!showCheckbox()) {
        if (value == 0) {
            // The format is reapplied only on the change from shown to blank, not for every zero
            // value.
            if (!FIsBlank) {
                FIsBlank = true;
                showFormat(qtDisplayFormat(FFormatString), blankText());
            }
        } else {
            if (FIsBlank)
                showFormat(qtDisplayFormat(FFormatString));
            FIsBlank = false;
            // Any nonzero shown value ends both blank states, so a later exit no longer resets the
            // value to 0.
            FWasBlank = false;
        }
    }
    if (value == 0)
        return zeroDateTime();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    decodeDate(value, year, month, day);
    decodeTime(value, hour, minute, second, msec);
    // For example, the format "dd.MM.yyyy" has no h and no t, so 14:30:15.250 is shown as
    // 00:00:00.000.
    ClearTimeParts(FFormatString, hour, minute, second, msec);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

void TDateTimePickerEx::userChange(const QDateTime &shown, bool valid)
{
    // While the list is dropped down, the shown value is taken as it is, with no day clamping or
    // trimming.
    if (droppedDown() && valid) {
        FLastDateTime = fromQDateTime(shown);
        setDateTime(FLastDateTime);
    } else if (showCheckbox() && !valid) {
        setChecked(false);
    } else if (valid) {
        const QDate date = shown.date();
        const QTime time = shown.time();
        TDateTime picked = 0;
        // An impossible day is pulled back into the month: 31 February 2023 becomes the 28th, and
        // in 2024 the 29th.
        tryEncodeDate(date.year(), date.month(), ClampDayToMonth(date.year(), date.month(), date.day()), picked);
        TDateTime dayTime = 0;
        tryEncodeTime(time.hour(), time.minute(), time.second(), time.msec(), dayTime);
        // For a negative day number the time is subtracted, so day -2 at 06:00 (0.25) becomes
        // -2.25.
        FLastDateTime = picked >= 0 ? picked + dayTime : picked - dayTime;
        // An empty format keeps only one part, chosen by kind(): for 45000.75, a date picker gets
        // 45000 and any other kind gets 0.75.
        if (FFormatString.isEmpty()) {
            const double whole = std::trunc(FLastDateTime);
            FLastDateTime = kind() == dtkDate ? whole : FLastDateTime - whole;
        }
        setDateTime(FLastDateTime);
        if (showCheckbox())
            setChecked(true);
    }
    // changed is emitted on every call, including an invalid value with neither branch taken.
    emit changed();
}

void TDateTimePickerEx::enter()
{
    if (FIsBlank) {
        // Entering a blank field offers the current time, and FWasBlank marks that value as only
        // offered.
        setDateTime(nowDateTime());
        FWasBlank = true;
    }
}

void TDateTimePickerEx::exit()
{
    if (FWasBlank) {
        FWasBlank = false;
        // Leaving while the offer is still pending returns the value to 0.
        setDateTime(0);
    }
}

void TDateTimePickerEx::keyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    DateTimePicker::keyDown(key, modifiers);
    // F2 is checked after the base handler has seen the key; it accepts the offered value, so a
    // following exit keeps it.
    if (key == Qt::Key_F2 && FWasBlank) {
        FWasBlank = false;
        FIsBlank = false;
        emit changed();
    }
}

void TDateTimePickerEx::dropDown()
{
    FLastDateTime = dateTime();
}

void TDateTimePickerEx::closeUp()
{
    // The value after closing is the last one userChange stored while the list was open, or else
    // the value saved on opening.
    setDateTime(FLastDateTime);
}

int TDateTimePickerEx::ClampDayToMonth(int year, int month, int day)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An out-of-range month returns the day unchanged.
    if (month < 1 || month > 12)
        return day;
    // The Gregorian rule: 1900 is not a leap year, while 2000 and 2024 are.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = month == 2 && leap ? 29 : kDays[month - 1];
    return day > last ? last : day;
}

void TDateTimePickerEx::ClearTimeParts(const QString &formatString, int &hour, int &minute, int &second, int &msec)
{
    if (formatString.isEmpty() || formatString.contains(QStringLiteral("tt")))
        return;
    // The letters are searched in lower case, so "HH" and "hh" both count as an hour.
    const QString lower = lowerCaseAZ(formatString);
    const qsizetype h = lower.indexOf(QLatin1Char('h'));
    if (h < 0) {
        // A lone 't' without an hour keeps the hour and minute.
        if (!formatString.contains(QLatin1Char('t'))) {
            hour = 0;
            minute = 0;
        }
        second = 0;
        msec = 0;
        return;
    }
    // An 'n' marks minutes directly; otherwise an 'm' counts only if one lies after the h and the
    // first lies no more than three characters past it. In "yyyy-MM-dd HH" every m comes before
    // the h at 11, so the minutes are cleared.
    if (!lower.contains(QLatin1Char('n'))) {
        const qsizetype firstM = lower.indexOf(QLatin1Char('m'));
        const qsizetype lastM = lower.lastIndexOf(QLatin1Char('m'));
        if (firstM < 0 || lastM < h || firstM > h + 3) {
            minute = 0;
            second = 0;
            msec = 0;
            return;
        }
    }
    // Seconds are kept only when an 's' appears, and milliseconds only when a 'z' appears as well.
    if (!lower.contains(QLatin1Char('s'))) {
        second = 0;
        msec = 0;
    } else if (!lower.contains(QLatin1Char('z'))) {
        msec = 0;
    }
}
