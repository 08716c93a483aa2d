#pragma once

#include "platform/ui/DateTimePicker.h"

#include <QString>

// A date-time picker that can show that no date is set: while its value is 0 (and it has no
// check box) the field is blank. Entering a blank field offers the current date and time;
// leaving it without taking that offer (a change, or F2) blanks it again. The format decides
// which time parts a shown value keeps, and day numbers beyond the month are repaired.
class TDateTimePickerEx : public DateTimePicker
{
    Q_OBJECT
public:
    explicit TDateTimePickerEx(QWidget *parent = nullptr);

    // The picker format while a date is shown; default the short date of formatSettings()
    // followed by " HH:mm:ss". A text equal to the stored one changes nothing; another one is
    // applied at once.
    QString FormatString() const { return FFormatString; }
    void SetFormatString(const QString &value);
    // What shows while the value is 0, as literal text; default "''" (nothing).
    QString FormatBlank() const { return FFormatBlank; }
    void SetFormatBlank(const QString &value);

    bool IsBlank() const { return FIsBlank; }
    bool WasBlank() const { return FWasBlank; }
    // How often a new format was applied.
    int formatApplications() const { return nFormatApplications_; }

    // The day, made valid for the month: 31 April is 30 April, 30 February 29 or 28.
    static int ClampDayToMonth(int year, int month, int day);
    // Clears the time parts that `formatString` does not show: no hour shown clears all (the
    // hour and minute stay for an AM/PM format), an hour without minutes clears minutes and
    // below, no seconds clears seconds and milliseconds. An empty format and one with "tt"
    // clear nothing.
    static void ClearTimeParts(const QString &formatString, int &hour, int &minute, int &second, int &msec);

protected:
    void applyFormat() override;
    bool checkEmptyDate() override;
    QDateTime shownValue(TDateTime value) override;
    void userChange(const QDateTime &shown, bool valid) override;
    void enter() override;
    void exit() override;
    void keyDown(int &key, Qt::KeyboardModifiers modifiers) override;
    void dropDown() override;
    void closeUp() override;

private:
    void showCurrentFormat();
    QString blankText() const;

    bool FIsBlank = false;
    bool FWasBlank = false;
    QString FFormatString;
    QString FFormatBlank;
    TDateTime FLastDateTime = 0;
    int nFormatApplications_ = 0;
};
