/*
 * Holds an optional locale that overrides Qt's system locale, and rewrites Qt date and time
 * patterns into the Windows pattern language.
 */
#include "platform/core/SystemLocale.h"

#include <optional>

namespace {

std::optional<QLocale> &injected()
{
    // Empty until setLocale; after reset() empties it again, locale() asks Qt on each call.
    static std::optional<QLocale> locale;
    return locale;
}

} // namespace

QLocale SystemLocale::locale()
{
    return injected().value_or(QLocale::system());
}

void SystemLocale::setLocale(const QLocale &locale)
{
    injected() = locale;
}

void SystemLocale::reset()
{
    injected().reset();
}

QString SystemLocale::toLocalePattern(const QString &qtPattern)
{
    const qsizetype size = qtPattern.size();
    QString out;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = qtPattern[i];
        if (c == u'\'') {
            // Quoted text goes out with its quotes; a quote that never closes takes the rest of
            // the pattern.
            const qsizetype close = qtPattern.indexOf(u'\'', i + 1);
            const qsizetype end = close < 0 ? size : close + 1;
            out += qtPattern.mid(i, end - i);
            i = end - 1;
        } else if (c == u'a' || c == u'A') {
            if (i + 1 < size && (qtPattern[i + 1] == u'p' || qtPattern[i + 1] == u'P'))
                ++i;
            out += QStringLiteral("tt");
        } else if (c == u't') {
            while (i + 1 < size && qtPattern[i + 1] == u't')
                ++i;
            if (out.endsWith(u' '))
                out.chop(1);
            else if (i + 1 < size && qtPattern[i + 1] == u' ')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}
