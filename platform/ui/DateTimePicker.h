#pragma once

#include "platform/core/DateTime.h"

#include <QDateTime>
#include <QWidget>
#include <functional>

class QCheckBox;
class QDateTimeEdit;

// A date or time entry holding a TDateTime, optionally with a check box in front that says
// whether a value is set at all. Dates get a drop-down calendar. changed() reports a value the
// user changed (typed, picked, or the check box) and values set by the program; clicked() a
// click of the user.
//
// Formats are given in the picker letters (d M y for the date, h H m s for the time, t or tt
// for AM/PM, literal text in apostrophes) and shown through Qt's display format.
//
// Every value set passes through shownValue() on its way to the edit, and every change of the
// user through userChange(); the focus entering and leaving the picker, keys, and the calendar
// opening and closing have steps of their own. A subclass changes these steps to give the
// picker other rules (a blank state, say).
class DateTimePicker : public QWidget
{
    Q_OBJECT
public:
    enum Kind { dtkDate, dtkTime };
    // key: the Qt key code; set it to 0 to consume the key.
    using KeyDownHook = std::function<void(int &key, Qt::KeyboardModifiers modifiers)>;

    explicit DateTimePicker(QWidget *parent = nullptr);

    Kind kind() const { return kind_; }
    void setKind(Kind kind);
    bool showCheckbox() const { return showCheckbox_; }
    void setShowCheckbox(bool show);
    // Set by the program, the mark changes without changed().
    bool checked() const { return checked_; }
    void setChecked(bool checked);

    TDateTime dateTime() const { return value_; }
    // 0 goes through checkEmptyDate() first: a picker with a check box is unchecked and keeps
    // its value; one without raises EDateTimeError.
    void setDateTime(TDateTime value);
    // Sets the date part only; the time of day stays.
    void setDate(TDateTime date);

    // The picker format; "" shows the kind's default (the short date of formatSettings(), or
    // "HH:mm:ss").
    QString format() const { return format_; }
    void setFormat(const QString &format);

    bool droppedDown() const { return droppedDown_; }

    KeyDownHook onKeyDown() const { return onKeyDown_; }
    void setOnKeyDown(KeyDownHook hook) { onKeyDown_ = std::move(hook); }

    QDateTimeEdit *edit() const { return edit_; }
    QCheckBox *checkBox() const { return checkBox_; }

    // A picker format in Qt's display-format letters: d M y h H m s and quoted text stay, "t"
    // and "tt" become "AP" (Qt has no one-letter marker), any other letter is quoted.
    static QString qtDisplayFormat(const QString &pickerFormat);
    // The first date-time the edit offers, 1899-12-30 00:00, the value 0.
    static QDateTime zeroDateTime();

signals:
    void changed();
    void clicked();

protected:
    // A zero value is being set; true stores it. See setDateTime.
    virtual bool checkEmptyDate();
    // What the edit shows for a value being stored.
    virtual QDateTime shownValue(TDateTime value);
    // The user changed the edit to `shown`, or (valid false) unticked the check box. Here: a date
    // picker takes the date and keeps its time, a time picker the reverse; ticking checks.
    // Ends with changed().
    virtual void userChange(const QDateTime &shown, bool valid);
    // The focus came into the picker from another control (or with its window's first
    // activation) / left it for another control; the calendar popup and switching to another
    // window do not count.
    virtual void enter() {}
    virtual void exit() {}
    // A key pressed in the picker; here only the onKeyDown hook runs.
    virtual void keyDown(int &key, Qt::KeyboardModifiers modifiers);
    // The calendar opened / closed.
    virtual void dropDown() {}
    virtual void closeUp() {}

    // Puts the picker's format into the edit; called when the format or the kind changes.
    virtual void applyFormat();

    // Stores the value and shows it (through shownValue), without checkEmptyDate.
    void storeValue(TDateTime value);
    // Shows values with `qtFormat` ("" for the kind's default) from the next reshow on; a
    // non-empty `blankText` is shown in place of the value 0.
    void showFormat(const QString &qtFormat, const QString &blankText = QString());
    // The stored value shown again, through shownValue.
    void reshow();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchCalendar();
    void applyCheckState();
    QString defaultQtFormat() const;
    bool isInside(const QWidget *widget) const;

    Kind kind_ = dtkDate;
    bool showCheckbox_ = false;
    bool checked_ = true;
    TDateTime value_ = 0;
    QString format_;
    bool droppedDown_ = false;
    bool focusInside_ = false;
    bool showing_ = false; // the program itself is changing the edit
    KeyDownHook onKeyDown_;
    QDateTimeEdit *edit_;
    QCheckBox *checkBox_;
};
