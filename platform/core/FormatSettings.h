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
    // The date pattern of pickers and date entries, in their letters (M month, m minute); the
    // same letters read as a FormatDateTime pattern too.
    QString shortDateFormat = QStringLiteral("yyyy-MM-dd");
    QString currencyString;
    int currencyFormat = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int negCurrFormat = 1;  // Delphi's NegCurrFormat numbering
    int currencyDecimals = 2;
};

FormatSettings &formatSettings();
