#pragma once

#include <QChar>
#include <QString>

// The process-wide separators and patterns every number and date conversion uses. Never taken
// from the C library's or the desktop's locale, so results do not depend on the machine.
struct FormatSettings
{
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u',';
    QChar dateSeparator = u'-';
    QChar timeSeparator = u':';
    QString currencyString;
    int currencyFormat = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int negCurrFormat = 1;  // Delphi's NegCurrFormat numbering
    int currencyDecimals = 2;
};

FormatSettings &formatSettings();
