/*
 * Text helpers that fold only the letters A to Z, trim only code units 0 to 32, and cut text
 * without splitting surrogate pairs. Each function walks UTF-16 code units one by one and consults
 * no locale.
 */
#include "platform/core/Strings.h"

namespace {

char16_t upperAZ(char16_t c)
{
    // Only a to z move, by 32, to A to Z; every other unit, accented or Korean, comes back as it
    // is.
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}
char16_t lowerAZ(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}
bool isTrimmed(QChar c)
{
    return c.unicode() <= 32;
}

} // namespace

QString upperCaseAZ(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = QChar(upperAZ(c.unicode()));
    return result;
}

QString lowerCaseAZ(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = QChar(lowerAZ(c.unicode()));
    return result;
}

int compareTextAZ(const QString &a, const QString &b)
{
    // Units compare after folding; when one text is a prefix of the other, the shorter sorts
    // first: "ab" against "ABC" gives -1.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = upperAZ(a[i].unicode());
        const char16_t cb = upperAZ(b[i].unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool sameTextAZ(const QString &a, const QString &b)
{
    return a.size() == b.size() && compareTextAZ(a, b) == 0;
}

QString trimLeftText(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && isTrimmed(text[start]))
        ++start;
    return text.mid(start);
}

QString trimRightText(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && isTrimmed(text[end - 1]))
        --end;
    return text.left(end);
}

QString trimText(const QString &text)
{
    return trimLeftText(trimRightText(text));
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

QString cutText(const QString &text, qsizetype maxUnits)
{
    if (maxUnits >= text.size())
        return text;
    if (maxUnits <= 0)
        return QString();
    // With "a" and then a surrogate pair, and maxUnits 2, unit 1 is high and unit 2 low, so only
    // "a" is kept.
    const bool splitsPair = text[maxUnits - 1].isHighSurrogate() && text[maxUnits].isLowSurrogate();
    return text.left(splitsPair ? maxUnits - 1 : maxUnits);
}
