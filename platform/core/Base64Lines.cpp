/*
 * Wraps Qt's Base64 encoding in 76-character lines ending in CR LF, and decodes with Qt's default
 * decoder.
 */
#include "platform/core/Base64Lines.h"

QByteArray toBase64Lines(const QByteArray &bytes)
{
    constexpr qsizetype lineLength = 76;
    const QByteArray plain = bytes.toBase64();
    QByteArray result;
    result.reserve(plain.size() + (plain.size() / lineLength) * 2);
    for (qsizetype pos = 0; pos < plain.size(); pos += lineLength) {
        const QByteArray line = plain.mid(pos, lineLength);
        result += line;
        // 152 encoded characters get CR LF after both lines; with 153, the final one-character
        // line gets none.
        if (line.size() == lineLength)
            result += "\r\n";
    }
    return result;
}

QByteArray fromBase64Lenient(const QByteArray &text)
{
    return QByteArray::fromBase64(text);
}
