/*
 * Converts between QString and bytes in a named code page, with Qt's converters for UTF-8 and
 * UTF-16 and glibc iconv, by way of UTF-8, for any other name. Each conversion stops at the first
 * input it cannot convert, returns what converted before it, and reports the fault through the
 * optional ok flag. The ANSI code page lives in a static guarded by a mutex; it is filled from the
 * environment's LC_CTYPE code set on first read or when set to an empty name.
 */
#include "platform/core/TextCodec.h"

#include "platform/core/Exception.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <mutex>

namespace {

enum class CodecKind { Utf8, Utf16LE, Utf16BE, Iconv };

// The name is trimmed and uppercased, so " utf8 " is Utf8; every other name, known to iconv or
// not, is Iconv and gets checked only when iconv opens it.
CodecKind kindOf(const QString &name)
{
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("UTF-8") || n == QLatin1String("UTF8"))
        return CodecKind::Utf8;
    if (n == QLatin1String("UTF-16LE") || n == QLatin1String("UTF16LE"))
        return CodecKind::Utf16LE;
    if (n == QLatin1String("UTF-16BE") || n == QLatin1String("UTF16BE"))
        return CodecKind::Utf16BE;
    return CodecKind::Iconv;
}

[[noreturn]] void unknownCodePage(const QString &name)
{
    throw EncodingError(QStringLiteral("TextCodec: Unknown code page \"%1\".").arg(name));
}

// Owns one iconv descriptor; iconv_open signals failure with (iconv_t)-1, which isOpen tests, and
// only an open descriptor is closed.
class IconvHandle
{
public:
    IconvHandle(const QString &to, const QString &from)
        : cd_(iconv_open(to.toLatin1().constData(), from.toLatin1().constData()))
    {}
    ~IconvHandle()
    {
        if (isOpen())
            iconv_close(cd_);
    }
    IconvHandle(const IconvHandle &) = delete;
    IconvHandle &operator=(const IconvHandle &) = delete;

    bool isOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

bool iconvKnows(const QString &name)
{
    // Files are both read and written in a code page, so it must convert both ways.
    return IconvHandle(QStringLiteral("UTF-8"), name).isOpen() && IconvHandle(name, QStringLiteral("UTF-8")).isOpen();
}

// Converts with glibc iconv, stopping at the first byte sequence that does not convert (or an
// incomplete one at the end); `out` then holds what converted before it.
bool iconvConvert(const QByteArray &in, const QString &to, const QString &from, const QString &codePage,
                  QByteArray &out)
{
    IconvHandle cd(to, from);
    if (!cd.isOpen())
        unknownCodePage(codePage);

    // Twice the input plus 16 bytes to start: 10 input bytes give 36, and each E2BIG doubles it to
    // 72, 144 and so on.
    out.resize(in.size() * 2 + 16);
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    char *outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    auto grow = [&]() {
        // resize may move the buffer, so the write position is rebuilt from the count of bytes
        // already written.
        const qsizetype used = outPtr - out.data();
        out.resize(out.size() * 2);
        outPtr = out.data() + used;
        outLeft = static_cast<size_t>(out.size() - used);
    };

    bool good = true;
    while (inLeft > 0) {
        // A result other than -1 means all the input converted.
        if (iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            grow();
            continue;
        }
        good = false; // EILSEQ: no conversion; EINVAL: incomplete sequence at the end
        break;
    }
    // Stateful encodings end in their initial shift state.
    while (good && iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        if (errno != E2BIG) {
            good = false;
            break;
        }
        grow();
    }
    // Cut down to the bytes actually written, also on failure, so `out` holds just the converted
    // prefix.
    out.resize(outPtr - out.data());
    return good;
}

// Index of the first unpaired surrogate, or the length when there is none. Such a code unit
// is no character and has no encoding.
qsizetype firstLoneSurrogate(QStringView text)
{
    // "a", a lone high surrogate, then "b" gives 1; a complete pair is skipped as one character.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            return i;
        }
        if (c.isLowSurrogate())
            return i;
    }
    return text.size();
}

QString decodeUtf8(const QByteArray &bytes, bool &good)
{
    // A leading BOM is a character like any other here: callers decide whether to skip it.
    const QStringConverter::Flags flags = QStringConverter::Flag::ConvertInitialBom;
    // The whole input is decoded at once first; only on an error does the byte-by-byte pass below
    // run.
    QStringDecoder whole(QStringConverter::Utf8, flags | QStringConverter::Flag::Stateless);
    QString result = whole.decode(bytes);
    if (!whole.hasError())
        return result;

    // Rare path: find where the fault begins, keeping what decoded before it.
    good = false;
    result.clear();
    // This decoder keeps its state between calls, so a multi-byte sequence fed one byte at a time
    // still completes; "AB", then 0xFF, then "C" stops after "AB".
    QStringDecoder stepwise(QStringConverter::Utf8, flags);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QString piece = stepwise.decode(QByteArrayView(bytes).sliced(i, 1));
        if (stepwise.hasError())
            break;
        result += piece;
    }
    return result;
}

QString decodeUtf16(const QByteArray &bytes, QStringConverter::Encoding encoding, bool &good)
{
    // An odd final byte is dropped and flagged: 5 bytes decode as 4, two code units, with good
    // false.
    const qsizetype even = bytes.size() & ~qsizetype(1);
    if (even != bytes.size())
        good = false;
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString result = decoder.decode(QByteArrayView(bytes).first(even));
    if (decoder.hasError())
        good = false;
    // The decoded text is cut at its first unpaired surrogate, so the result holds whole
    // characters only.
    const qsizetype lone = firstLoneSurrogate(result);
    if (lone < result.size()) {
        good = false;
        result.truncate(lone);
    }
    return result;
}

QByteArray encodeWithQt(QStringView text, QStringConverter::Encoding encoding, bool &good)
{
    // No BOM is written: files that want one write it themselves.
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    QByteArray result = encoder.encode(text);
    if (encoder.hasError())
        good = false;
    return result;
}

// The C and POSIX locales, and glibc's name for plain ASCII, fall back to UTF-8, as do an empty
// code set and a locale that cannot be made.
QString localeCodeSet()
{
    // The environment's locale, read without touching the process locale (setlocale is not
    // thread-safe and would change how the C library formats numbers).
    const locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr))
        return QStringLiteral("UTF-8");
    const char *codeSet = nl_langinfo_l(CODESET, loc);
    const QString name = codeSet ? QString::fromLatin1(codeSet) : QString();
    freelocale(loc);
    if (name.isEmpty() || name == QLatin1String("ANSI_X3.4-1968") || name == QLatin1String("C")
        || name == QLatin1String("POSIX"))
        return QStringLiteral("UTF-8");
    return name;
}

std::mutex &settingMutex()
{
    static std::mutex m;
    return m;
}

QString &ansiSetting()
{
    static QString value;
    return value;
}

} // namespace

QString TextCodec::ansiCodePage()
{
    // An empty setting means not read yet, so the environment is asked once and the answer kept.
    const std::lock_guard<std::mutex> lock(settingMutex());
    if (ansiSetting().isEmpty())
        ansiSetting() = localeCodeSet();
    return ansiSetting();
}

void TextCodec::setAnsiCodePage(const QString &name)
{
    // Checked before the lock is taken, since the check opens iconv descriptors; an empty name
    // returns the setting to the environment's code set.
    if (!name.isEmpty() && !isKnownCodePage(name))
        unknownCodePage(name);
    const std::lock_guard<std::mutex> lock(settingMutex());
    ansiSetting() = name.isEmpty() ? localeCodeSet() : name;
}

bool TextCodec::isKnownCodePage(const QString &name)
{
    // The Qt-handled names are always known; any other must open in both directions.
    return kindOf(name) != CodecKind::Iconv || iconvKnows(name.trimmed());
}

bool TextCodec::isUtf8(const QString &codePage)
{
    return kindOf(codePage) == CodecKind::Utf8;
}

QByteArray TextCodec::encode(const QString &text, const QString &codePage, bool *ok)
{
    bool good = true;
    // Nothing from the first lone surrogate on is encoded, and ok turns false.
    const qsizetype lone = firstLoneSurrogate(text);
    const QStringView convertible = QStringView(text).first(lone);
    if (lone < text.size())
        good = false;

    QByteArray result;
    switch (kindOf(codePage)) {
    case CodecKind::Utf8:
        result = encodeWithQt(convertible, QStringConverter::Utf8, good);
        break;
    case CodecKind::Utf16LE:
        result = encodeWithQt(convertible, QStringConverter::Utf16LE, good);
        break;
    case CodecKind::Utf16BE:
        result = encodeWithQt(convertible, QStringConverter::Utf16BE, good);
        break;
    case CodecKind::Iconv:
        // The untrimmed name goes along only for the error text raised when iconv cannot open.
        if (!iconvConvert(convertible.toUtf8(), codePage.trimmed(), QStringLiteral("UTF-8"), codePage, result))
            good = false;
        break;
    }
    if (ok)
        *ok = good;
    return result;
}

QByteArray TextCodec::toAnsiLenient(const QString &text)
{
    bool ok = true;
    QByteArray bytes = toAnsi(text, &ok);
    if (ok)
        return bytes;
    bytes.clear();
    // Each character, a surrogate pair counting as one, is converted alone, and a "?" takes the
    // place of each that fails: "ab" with "b" unconvertible gives "a?".
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            n = 2;
        bool charOk = true;
        const QByteArray one = toAnsi(text.mid(i, n), &charOk);
        bytes += charOk ? one : QByteArray("?");
        i += n - 1;
    }
    return bytes;
}

QString TextCodec::decode(const QByteArray &bytes, const QString &codePage, bool *ok)
{
    bool good = true;
    QString result;
    switch (kindOf(codePage)) {
    case CodecKind::Utf8:
        result = decodeUtf8(bytes, good);
        break;
    case CodecKind::Utf16LE:
        result = decodeUtf16(bytes, QStringConverter::Utf16LE, good);
        break;
    case CodecKind::Utf16BE:
        result = decodeUtf16(bytes, QStringConverter::Utf16BE, good);
        break;
    case CodecKind::Iconv: {
        QByteArray utf8;
        if (!iconvConvert(bytes, QStringLiteral("UTF-8"), codePage.trimmed(), codePage, utf8))
            good = false;
        // The bytes came out of iconv as UTF-8, so they decode as UTF-8 here.
        result = QString::fromUtf8(utf8);
        break;
    }
    }
    if (ok)
        *ok = good;
    return result;
}
