#pragma once

#include <QByteArray>
#include <QString>

// Text encodings of the files the system reads and writes. "ANSI" is one setting of the
// program: by default the locale's code set (UTF-8 here), with CP949 selectable for files made
// on Korean Windows. Conversions other than UTF-8 go through glibc iconv.
class TextCodec
{
public:
    static QString ansiCodePage();
    static void setAnsiCodePage(const QString &name);

    // Strict conversion: `ok` (when given) turns false on bytes or characters that do not
    // convert; the result then holds what converted before the fault.
    static QByteArray encode(const QString &text, const QString &codePage, bool *ok = nullptr);
    static QString decode(const QByteArray &bytes, const QString &codePage, bool *ok = nullptr);

    static QByteArray toAnsi(const QString &text, bool *ok = nullptr) { return encode(text, ansiCodePage(), ok); }
    static QString fromAnsi(const QByteArray &bytes, bool *ok = nullptr) { return decode(bytes, ansiCodePage(), ok); }
};
