/*
 * Keeps the value in value_ and pushes it to the QDateTimeEdit through reshow, which raises
 * showing_ so the edit's own dateTimeChanged is not taken for a user edit. User edits and
 * check-box clicks both go to userChange, which merges the date or time part into value_ and emits
 * changed. An event filter on the edit, the check box and the calendar's window turns focus, key,
 * mouse and popup show/hide events into the enter/exit, keyDown, clicked and dropDown/closeUp
 * steps. qtDisplayFormat translates picker formats into Qt's.
 */
#include "platform/ui/DateTimePicker.h"

#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <cmath>

namespace {

// Letters that Qt's display format reads the same way as the picker format.
bool isPickerLetter(QChar c)
{
    return c == u'd' || c == u'M' || c == u'y' || c == u'h' || c == u'H' || c == u'm' || c == u's';
}

} // namespace

DateTimePicker::DateTimePicker(QWidget *parent)
    : QWidget(parent), value_(nowDateTime()), edit_(new QDateTimeEdit(this)), checkBox_(new QCheckBox(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(checkBox_);
    layout->addWidget(edit_, 1);
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    // Hidden until setShowCheckbox; ticked, so a new picker counts as holding a value.
    checkBox_->hide();
    checkBox_->setChecked(true);

    edit_->installEventFilter(this);
    checkBox_->installEventFilter(this);
    connect(edit_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime &shown) {
        // Changes made by reshow or showFormat happen with showing_ raised and are not reported.
        if (!showing_)
            userChange(shown, true);
    });
    connect(checkBox_, &QCheckBox::clicked, this, [this](bool on) {
        emit clicked();
        // The new tick state is passed on: off unchecks, on takes the date-time the edit shows.
        userChange(edit_->dateTime(), on);
    });
    showFormat(QString());
    reshow();
}

void DateTimePicker::setKind(Kind kind)
{
    kind_ = kind;
    applyFormat();
}

void DateTimePicker::setShowCheckbox(bool show)
{
    showCheckbox_ = show;
    checkBox_->setVisible(show);
    applyCheckState();
}

void DateTimePicker::setChecked(bool checked)
{
    checked_ = checked;
    applyCheckState();
}

void DateTimePicker::applyCheckState()
{
    checkBox_->setChecked(checked_);
    edit_->setEnabled(!showCheckbox_ || checked_);
}

void DateTimePicker::setDateTime(TDateTime value)
{
    // Only zero goes to checkEmptyDate; in this class that unchecks and answers false, or throws,
    // so zero is not stored here.
    if (value == 0 && !checkEmptyDate())
        return;
    storeValue(value);
}

void DateTimePicker::setDate(TDateTime date)
{
    // The time is kept as a positive fraction and given the sign of the new day: old value -2.25
    // with date 5 gives 5.25, with date -3 gives -3.25.
    const double time = std::fabs(value_ - std::trunc(value_));
    const double day = std::trunc(date);
    setDateTime(day >= 0 ? day + time : day - time);
}

void DateTimePicker::setFormat(const QString &format)
{
    format_ = format;
    applyFormat();
}

void DateTimePicker::applyFormat()
{
    showFormat(qtDisplayFormat(format_));
    reshow();
}

bool DateTimePicker::checkEmptyDate()
{
    if (!showCheckbox_)
        throw Exception(QStringLiteral("You must be in ShowCheckbox mode to set to this date"),
                        QStringLiteral("EDateTimeError"));
    setChecked(false);
    return false;
}

QDateTime DateTimePicker::shownValue(TDateTime value)
{
    return toQDateTime(value);
}

void DateTimePicker::userChange(const QDateTime &shown, bool valid)
{
    if (!valid) {
        // Unticking keeps value_; only the mark and the edit's enabled state change.
        checked_ = false;
        applyCheckState();
    } else {
        const TDateTime picked = fromQDateTime(shown);
        const double day = std::trunc(value_);
        const double time = std::fabs(value_ - day);
        const double pickedDay = std::trunc(picked);
        const double pickedTime = std::fabs(picked - pickedDay);
        // Example: value_ 100.5 and a picked 200.0 give 200.5 in a date picker; a picked 0.25
        // gives 100.25 in a time picker.
        const double next =
            kind_ == dtkDate ? pickedDay + (pickedDay < 0 ? -time : time) : day + (day < 0 ? -pickedTime : pickedTime);
        storeValue(next);
        if (showCheckbox_) {
            checked_ = true;
            applyCheckState();
        }
    }
    emit changed();
}

void DateTimePicker::keyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    if (onKeyDown_)
        onKeyDown_(key, modifiers);
}

void DateTimePicker::storeValue(TDateTime value)
{
    value_ = value;
    reshow();
}

void DateTimePicker::reshow()
{
    const QDateTime shown = shownValue(value_);
    // The rollback lowers showing_ even if setDateTime throws; the edit's dateTimeChanged fires
    // inside this scope.
    const QScopedValueRollback showing(showing_, true);
    edit_->setDateTime(shown);
}

QDateTime DateTimePicker::zeroDateTime()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

void DateTimePicker::showFormat(const QString &qtFormat, const QString &blankText)
{
    {
        const QScopedValueRollback showing(showing_, true);
        // Changing format, popup or minimum can make the edit re-emit dateTimeChanged; showing_
        // keeps that from counting as a user change.
        edit_->setDisplayFormat(qtFormat.isEmpty() ? defaultQtFormat() : qtFormat);
        edit_->setCalendarPopup(kind_ == dtkDate);
        // The first date-time shows the special text; an empty text switches that off.
        edit_->setMinimumDateTime(zeroDateTime());
        edit_->setSpecialValueText(blankText);
    }
    // Runs after the popup setting, so a calendar that has just been enabled gets watched.
    watchCalendar();
}

QString DateTimePicker::defaultQtFormat() const
{
    return kind_ == dtkDate ? qtDisplayFormat(formatSettings().shortDateFormat) : QStringLiteral("HH:mm:ss");
}

void DateTimePicker::watchCalendar()
{
    if (!edit_->calendarPopup())
        return;
    if (QCalendarWidget *calendar = edit_->calendarWidget())
        calendar->window()->installEventFilter(this);
}

bool DateTimePicker::isInside(const QWidget *widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

bool DateTimePicker::eventFilter(QObject *watched, QEvent *event)
{
    // Any other object filtered here is the calendar's window, installed by watchCalendar.
    if (watched != edit_ && watched != checkBox_) {
        // The calendar's window.
        if (event->type() == QEvent::Show && !droppedDown_) {
            droppedDown_ = true;
            dropDown();
        } else if (event->type() == QEvent::Hide && droppedDown_) {
            droppedDown_ = false;
            closeUp();
        }
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // The calendar opening and closing moves the focus and back; another window taking over
        // leaves the picker the form's focused control.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason
            || (event->type() == QEvent::FocusOut && reason == Qt::ActiveWindowFocusReason))
            break;
        if (event->type() == QEvent::FocusIn && !focusInside_) {
            focusInside_ = true;
            enter();
        } else if (event->type() == QEvent::FocusOut && focusInside_ && !isInside(QApplication::focusWidget())) {
            focusInside_ = false;
            exit();
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        int key = ke->key();
        keyDown(key, ke->modifiers());
        // A hook that sets key to 0 swallows the press before the edit sees it.
        if (key == 0)
            return true;
        break;
    }
    case QEvent::MouseButtonRelease:
        if (watched == edit_)
            emit clicked();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QString DateTimePicker::qtDisplayFormat(const QString &pickerFormat)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pickerFormat.size(); ++i) {
        const QChar c = pickerFormat[i];
        if (c == u'\'') {
            // Apostrophes pass through and toggle quoting; text between them is copied unchanged.
            quoted = !quoted;
            out += c;
        } else if (quoted || !c.isLetter() || isPickerLetter(c)) {
            out += c;
        } else if (c == u't') {
            if (i + 1 < pickerFormat.size() && pickerFormat[i + 1] == u't')
                ++i;
            out += QStringLiteral("AP");
        } else {
            // Other letters are quoted so Qt shows them literally: "dd.MM.yyyy g" becomes
            // "dd.MM.yyyy 'g'".
            out += QLatin1Char('\'') + c + QLatin1Char('\'');
        }
    }
    return out;
}
