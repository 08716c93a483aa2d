/*
 * Keeps a double in value_ and shows it two ways. showValue writes FloatToStr while the edit has
 * focus and displayText otherwise, and the setters and focus handlers call it after each change.
 * Typed text goes through takeTypedText, which parses it with the current decimal separator and
 * updates value_ without rewriting the text, so the characters stay as typed.
 */
#include "platform/ui/CurrencyEdit.h"

#include "platform/core/FormatFloat.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/NumberParse.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>

CurrencyEdit::CurrencyEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The separator is escaped because a '.' would otherwise match any character in the
    // validator's pattern.
    const QString separator = QRegularExpression::escape(QString(formatSettings().decimalSeparator));
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*(%1\\d*)?").arg(separator)), this));
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { takeTypedText(text); });
    showValue();
}

void CurrencyEdit::setValue(double value)
{
    value_ = value;
    showValue();
    emit changed();
}

void CurrencyEdit::setDecimalPlaces(int places)
{
    decimalPlaces_ = std::clamp(places, 0, 18);
    showValue();
}

void CurrencyEdit::setDisplayFormat(const QString &format)
{
    displayFormat_ = format;
    showValue();
}

QString CurrencyEdit::displayText() const
{
    if (!displayFormat_.isEmpty())
        return FormatFloat(displayFormat_, value_);
    // Example: decimalPlaces_ 2 gives the pattern ",0.00"; 0 gives ",0" with no decimal part.
    QString pattern = QStringLiteral(",0");
    if (decimalPlaces_ > 0)
        pattern += QLatin1Char('.') + QString(decimalPlaces_, QLatin1Char('0'));
    return FormatFloat(pattern, value_);
}

void CurrencyEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    showValue();
    selectAll();
}

void CurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    showValue();
}

void CurrencyEdit::showValue()
{
    const QString text = hasFocus() ? FloatToStr(value_) : displayText();
    // Skipping an equal text leaves the cursor and selection as they are.
    if (text != QLineEdit::text())
        setText(text);
}

// Typed text that is not yet a number ("", "-") counts as 0.
void CurrencyEdit::takeTypedText(const QString &text)
{
    double typed = 0;
    if (!strToDouble(text, formatSettings().decimalSeparator, typed))
        typed = 0;
    if (typed == value_)
        return;
    value_ = typed;
    emit changed();
}
