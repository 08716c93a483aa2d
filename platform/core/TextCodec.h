#pragma once

#include <QByteArray>
#include <QString>

// Text encodings of the files the system reads and writes. "ANSI" is one setting of the
// program: by default the locale's code set (UTF-8 here), with CP949 selectable for files made
// on Korean Windows. UTF-8 and UTF-16 go through Qt, every other code page through glibc iconv.
class TextCodec
{
public:
    static QString ansiCodePage();
    // Raises EncodingError for a name neither Qt nor iconv knows (the setting then stays); an
    // empty name goes back to the locale's code set.
    static void setAnsiCodePage(const QString &name);

    // Names compare without regard to case ("utf8", "UTF-8", "cp949").
    static bool isKnownCodePage(const QString &name);
    static bool isUtf8(const QString &codePage);

    // Strict conversion: `ok` (when given) turns false on bytes or characters that do not
    // convert; the result then holds what converted before the fault. No byte-order mark is
    // written, and none is skipped on decoding. An unknown code page raises EncodingError.
    static QByteArray encode(const QString &text, const QString &codePage, bool *ok = nullptr);
    static QString decode(const QByteArray &bytes, const QString &codePage, bool *ok = nullptr);

    static QByteArray toAnsi(const QString &text, bool *ok = nullptr) { return encode(text, ansiCodePage(), ok); }
    // The same, with "?" for each character the ANSI code page lacks (CP949 has no emoji), as
    // the system's own conversion does, instead of cutting the text short.
    static QByteArray toAnsiLenient(const QString &text);
    static QString fromAnsi(const QByteArray &bytes, bool *ok = nullptr) { return decode(bytes, ansiCodePage(), ok); }
};
