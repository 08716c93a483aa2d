/*
 * Wraps a QDateEdit whose lowest date is day 0 and shows that day as a blank. It converts between
 * day counts from that day and Qt dates. setDate and date are inverses for whole days after it;
 * any value at or before it reads back as 0.
 */
#include "platform/ui/DateEdit.h"

#include "platform/core/FormatSettings.h"
#include "platform/ui/DateTimePicker.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <cmath>

namespace {

// The value 0.
const QDate kBlankDate(1899, 12, 30);

} // namespace

DateEdit::DateEdit(QWidget *parent) : QWidget(parent), edit_(new QDateEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    edit_->setCalendarPopup(true);
    edit_->setDisplayFormat(DateTimePicker::qtDisplayFormat(formatSettings().shortDateFormat));
    // The first date shows the special text: a blank (an empty text would switch it off).
    edit_->setMinimumDate(kBlankDate);
    edit_->setSpecialValueText(QStringLiteral(" "));
    edit_->setDate(kBlankDate);
    connect(edit_, &QDateEdit::dateChanged, this, [this] { emit changed(); });
}

TDateTime DateEdit::date() const
{
    // daysTo counts whole days: 1900-01-01 gives 2.
    return static_cast<double>(kBlankDate.daysTo(edit_->date()));
}

void DateEdit::setDate(TDateTime date)
{
    // floor drops the time, so 2.75 becomes 2. NaN, infinities and values at or below 0 land on
    // the blank date.
    const double days = std::floor(date);
    edit_->setDate(std::isfinite(days) && days > 0 ? kBlankDate.addDays(static_cast<qint64>(days)) : kBlankDate);
}
