#include "common/uCommColor.h"

#include "platform/core/ColorNames.h"

TColor StrToColorDef(const QString &text, TColor defaultValue)
{
    if (text.isEmpty())
        return defaultValue;
    if (text.front() == u'$') {
        const QStringView hex = QStringView(text).mid(1);
        if (hex.isEmpty() || hex.size() > 8)
            return defaultValue;
        TColor value = 0;
        for (QChar ch : hex) {
            const char16_t c = ch.unicode();
            unsigned digit = 0;
            if (c >= u'0' && c <= u'9')
                digit = c - u'0';
            else if (c >= u'a' && c <= u'f')
                digit = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                digit = c - u'A' + 10;
            else
                return defaultValue;
            value = (value << 4) | digit;
        }
        return value;
    }
    std::uint32_t value = 0;
    if (!colorByName(QStringLiteral("cl") + text, value))
        return defaultValue;
    return value;
}
