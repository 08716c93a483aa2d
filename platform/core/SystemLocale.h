#pragma once

#include <QLocale>
#include <QString>

// The user's locale, the one source of regional values (separators, date and time patterns,
// currency, day and month names). By default Qt's system locale, which follows LC_ALL and LANG
// without installed glibc locales (LANG=ko_KR.UTF-8 gives ko_KR; nothing set gives C). Tests
// set their own. Only display follows it: text-to-number conversion, text written to be read
// back and dates in SQL never do.
class SystemLocale
{
public:
    static QLocale locale();
    static void setLocale(const QLocale &locale);
    // Back to Qt's system locale.
    static void reset();

    // A Qt date or time pattern in the Windows locale pattern language the library's formats
    // use: the date and time letters stay, AM/PM ("AP", "ap", "A", "a") becomes "tt", the time
    // zone "t" is dropped with one blank next to it, quoted text is kept as it stands.
    static QString toLocalePattern(const QString &qtPattern);
};
