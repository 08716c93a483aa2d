#pragma once

#include <QChar>
#include <QString>

// The process-wide separators and patterns of number and date texts. The conversion part is
// never taken from the C library's or the desktop's locale: texts written to be read back, text
// to number and dates in SQL do not depend on the machine. The display part (FormatFloat's
// separators, the short date of date pickers) takes the user's locale once the regional
// settings are made.
struct FormatSettings
{
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u',';
    QChar dateSeparator = u'-';
    QChar timeSeparator = u':';
    // The date pattern of pickers and date entries, in their letters (M month, m minute); the
    // same letters read as a FormatDateTime pattern too.
    QString shortDateFormat = QStringLiteral("yyyy-MM-dd");
    QString currencyString;
    int currencyFormat = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int negCurrFormat = 1;  // Delphi's NegCurrFormat numbering
    int currencyDecimals = 2;

    // Display only: read by FormatFloat alone. A locale's separator may be longer than one
    // character.
    QString displayDecimalSeparator = QStringLiteral(".");
    QString displayThousandSeparator = QStringLiteral(",");

    // A copy that displays with the conversion separators, for texts read back (cell editors).
    FormatSettings forReadingBack() const
    {
        FormatSettings copy = *this;
        copy.displayDecimalSeparator = decimalSeparator;
        copy.displayThousandSeparator = thousandSeparator;
        return copy;
    }
};

FormatSettings &formatSettings();
