#pragma once

#include <QString>

// Text rules shared by the whole system. Codes, keys and names fold only the letters A to Z;
// every other character (Korean included) must match exactly.

QString upperCaseAZ(const QString &text);
QString lowerCaseAZ(const QString &text);
bool sameTextAZ(const QString &a, const QString &b);
// <0, 0, >0 like QString::compare, after folding A to Z.
int compareTextAZ(const QString &a, const QString &b);

// Trimming drops every character of code 32 and below (controls included) and nothing else:
// unlike QString::trimmed() it keeps U+00A0 and U+3000.
QString trimText(const QString &text);
QString trimLeftText(const QString &text);
QString trimRightText(const QString &text);

// True when the text holds a CR or LF: written into a line-based file it would end the line.
bool hasLineBreak(const QString &text);

// The text cut to at most `maxUnits` UTF-16 units, one shorter where the cut would split a
// surrogate pair: half a pair is no character, and UTF-8 writers turn it into U+FFFD.
QString cutText(const QString &text, qsizetype maxUnits);
