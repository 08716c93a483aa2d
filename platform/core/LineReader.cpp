#include "platform/core/LineReader.h"

#include "platform/core/Exception.h"
#include "platform/core/RegularFileReader.h"
#include "platform/core/TextCodec.h"

namespace {

// Splitting the bytes is only right when CR and LF are single bytes that never occur inside a
// multi-byte character: true of UTF-8 and the DBCS code pages (CP949 trail bytes start at 0x41),
// false of UTF-16 and UTF-32.
bool isAsciiCompatible(const QString &codePage)
{
    bool ok = false;
    return TextCodec::encode(QStringLiteral("\r\nA"), codePage, &ok) == QByteArrayLiteral("\r\nA") && ok;
}

} // namespace

LineReadResult readTextLines(const QString &path, const QString &codePage)
{
    if (!isAsciiCompatible(codePage))
        throw EncodingError(QStringLiteral("readTextLines: Code page \"%1\" is not ASCII-compatible.").arg(codePage));

    const QByteArray bytes = RegularFileReader::readAll(path);

    LineReadResult result;
    qsizetype pos = 0;
    const qsizetype size = bytes.size();
    if (TextCodec::isUtf8(codePage) && bytes.startsWith("\xEF\xBB\xBF"))
        pos = 3;

    while (pos < size) {
        qsizetype end = pos;
        while (end < size && bytes.at(end) != '\r' && bytes.at(end) != '\n')
            ++end;
        bool ok = false;
        QString line = TextCodec::decode(bytes.sliced(pos, end - pos), codePage, &ok);
        if (!ok) {
            result.badLine = static_cast<int>(result.lines.size());
            break;
        }
        result.lines.append(std::move(line));
        // One line end: CR LF, LF or CR. A line end at the very end of the file adds no line.
        if (end < size && bytes.at(end) == '\r' && end + 1 < size && bytes.at(end + 1) == '\n')
            pos = end + 2;
        else
            pos = end + 1;
    }
    return result;
}
