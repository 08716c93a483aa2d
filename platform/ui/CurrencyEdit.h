#pragma once

#include <QLineEdit>

// A money or number entry that keeps the value exactly as given (a 2-decimal spin box would
// round 12.3456 to 12.35). Unfocused it shows the value through displayFormat() (a FormatFloat
// pattern; empty means thousands separators and decimalPlaces() decimals); focused it shows the
// plain number for editing. changed() follows the value, whether typed or set.
class CurrencyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget *parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);

    int decimalPlaces() const { return decimalPlaces_; }
    void setDecimalPlaces(int places);
    QString displayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString &format);

    // What the edit shows while unfocused.
    QString displayText() const;

signals:
    void changed();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    void takeTypedText(const QString &text);

    double value_ = 0;
    int decimalPlaces_ = 2;
    QString displayFormat_;
};
