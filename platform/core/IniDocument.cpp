/*
 * Keeps an INI file as a vector of lines, each with its raw bytes, decoded text and
 * classification, so lines that are not changed are written back exactly as read. load() strips
 * the encoding's byte-order mark and splits the raw bytes in the encoding's code units. It then
 * decodes each line and classifies it with makeLine, noting once a header has been seen. Lookups
 * go through findSection, whose range runs from the header to the next header of any name, and
 * findKey within that range. Edits change lines_ in place, and save() joins each line's bytes with
 * an encoded CR LF. loadFailed_ links load and save: it blocks saving after a failed read.
 */
#include "platform/core/IniDocument.h"

#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/core/RegularFileReader.h"
#include "platform/core/Strings.h"
#include "platform/core/TextCodec.h"
#include "platform/core/WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

using Encoding = IniDocument::Encoding;

// The name shown in error messages; Ansi falls through to the ANSI code page's name from
// TextCodec.
QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case Encoding::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case Encoding::Ansi:
        break;
    }
    return TextCodec::ansiCodePage();
}

// Ansi gives an empty array, which load() treats as nothing to strip and save() writes as nothing.
QByteArray byteOrderMark(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QByteArrayLiteral("\xEF\xBB\xBF");
    case Encoding::Utf16LE:
        return QByteArrayLiteral("\xFF\xFE");
    case Encoding::Utf16BE:
        return QByteArrayLiteral("\xFE\xFF");
    case Encoding::Ansi:
        break;
    }
    return QByteArray();
}

bool isUtf16(Encoding encoding)
{
    return encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE;
}

// Qt's UTF-16 decoder lets lone surrogates and a stray odd byte pass, so UTF-16 is checked here.
bool isWellFormed(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Joins the two bytes at pos into one UTF-16 code unit; the caller ensures pos + 1 is in range.
// For bytes FF FE, little-endian gives 0xFEFF and big-endian 0xFFFE.
char16_t unitAt(const QByteArray &bytes, qsizetype pos, bool bigEndian)
{
    const auto b0 = static_cast<unsigned char>(bytes[pos]);
    const auto b1 = static_cast<unsigned char>(bytes[pos + 1]);
    return bigEndian ? char16_t((b0 << 8) | b1) : char16_t((b1 << 8) | b0);
}

// Empty bytes give empty text with ok true, so blank lines decode in every encoding.
QString decodeText(const QByteArray &bytes, Encoding encoding, bool &ok)
{
    ok = true;
    if (bytes.isEmpty())
        return QString();
    if (isUtf16(encoding)) {
        // An odd byte count cannot form whole code units, so the line is rejected rather than
        // losing its last byte.
        if (bytes.size() % 2 != 0) {
            ok = false;
            return QString();
        }
        const bool bigEndian = encoding == Encoding::Utf16BE;
        QString text(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(unitAt(bytes, 2 * i, bigEndian));
        // The text is returned even when ill-formed, but load() throws on ok false and never keeps
        // it.
        ok = isWellFormed(text);
        return text;
    }
    if (encoding == Encoding::Utf8) {
        // The byte-order mark is taken off by the caller; another one is text and must survive.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder.decode(bytes);
        ok = !decoder.hasError();
        return text;
    }
    return TextCodec::decode(bytes, TextCodec::ansiCodePage(), &ok);
}

// Empty text always encodes to empty bytes with ok true.
QByteArray encodeText(const QString &text, Encoding encoding, bool &ok)
{
    ok = true;
    if (text.isEmpty())
        return QByteArray();
    if (encoding == Encoding::Ansi)
        return TextCodec::encode(text, TextCodec::ansiCodePage(), &ok);
    // Refusing lone surrogates keeps every written UTF-8 or UTF-16 line decodable by decodeText on
    // the next load.
    if (!isWellFormed(text)) {
        ok = false;
        return QByteArray();
    }
    if (encoding == Encoding::Utf8)
        return text.toUtf8();
    const bool bigEndian = encoding == Encoding::Utf16BE;
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // For u'\r' (0x000D), hi is 00 and lo is 0D: little-endian writes 0D 00, big-endian 00 0D.
        const char hi = char(u >> 8);
        const char lo = char(u & 0xFF);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}

// Splits at CR LF, LF and CR in code units of the encoding; a final line end adds no empty
// line. Multi-byte ANSI code pages (CP949) never use 0A or 0D as trail bytes.
std::vector<QByteArray> splitLines(const QByteArray &data, Encoding encoding)
{
    // In UTF-16 a trailing odd byte is never examined by the loop but is kept by the final mid.
    // decodeText then rejects that line for its odd length.
    const qsizetype width = isUtf16(encoding) ? 2 : 1;
    const bool bigEndian = encoding == Encoding::Utf16BE;
    auto unit = [&](qsizetype pos) {
        return width == 1 ? char16_t(static_cast<unsigned char>(data[pos])) : unitAt(data, pos, bigEndian);
    };

    std::vector<QByteArray> result;
    const qsizetype n = data.size();
    qsizetype start = 0;
    qsizetype pos = 0;
    while (pos + width <= n) {
        const char16_t u = unit(pos);
        if (u != u'\r' && u != u'\n') {
            pos += width;
            continue;
        }
        // The pushed line excludes its line end.
        result.push_back(data.mid(start, pos - start));
        pos += width;
        // A CR directly followed by LF is one break. So "a\r\n\nb" gives "a", "", "b".
        if (u == u'\r' && pos + width <= n && unit(pos) == u'\n')
            pos += width;
        start = pos;
    }
    // After a final line end start equals n, so no empty line is added. Empty data gives no lines
    // at all.
    if (start < n)
        result.push_back(data.mid(start));
    return result;
}

// Adds `name` unless the list holds it already (folding A-Z); the first spelling stays.
void appendOnce(QStringList &names, const QString &name)
{
    // The lookup is linear, so building a list of n names costs O(n²) comparisons.
    const bool seen = std::any_of(names.cbegin(), names.cend(), [&](const QString &n) { return sameTextAZ(n, name); });
    if (!seen)
        names.append(name);
}

} // namespace

// The order of checks decides the kind. A trimmed line starting with ";" is a comment even if it
// holds "=" or brackets, and "[...]" is a header even before any section. Lines with "=" count as
// keys only once inSection is true, and are Other otherwise. " k = v " gives name "k" and value
// "v"; "[]" is a header with an empty name.
IniDocument::Line IniDocument::makeLine(QByteArray bytes, QString text, bool inSection)
{
    Line line;
    line.bytes = std::move(bytes);
    line.text = std::move(text);
    const QString t = trimText(line.text);
    if (t.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (t.startsWith(u';')) {
        line.kind = Kind::Comment;
    } else if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']')) {
        line.kind = Kind::Header;
        line.name = trimText(t.mid(1, t.size() - 2));
    } else if (const qsizetype eq = t.indexOf(u'='); inSection && eq >= 0) {
        line.kind = Kind::Key;
        line.name = trimText(t.left(eq));
        line.value = trimText(t.mid(eq + 1));
    }
    return line;
}

// Encoding happens before any change to lines_, so an EncodingError leaves the document as it was.
// The stored bytes are exactly what save() writes.
IniDocument::Line IniDocument::encodedLine(const QString &text, bool inSection) const
{
    bool ok = false;
    QByteArray bytes = encodeText(text, encoding_, ok);
    if (!ok)
        throw EncodingError(QStringLiteral("Cannot write text as %1.").arg(encodingName(encoding_)));
    return makeLine(std::move(bytes), text, inSection);
}

void IniDocument::load(const QString &path, Encoding encoding)
{
    // The name and encoding are set before reading, so a later refused save() can name the file.
    fileName_ = path;
    encoding_ = encoding;
    lines_.clear();
    // Until this load succeeds a save could only overwrite the file with less than it holds.
    loadFailed_ = true;

    // A missing file leaves loadFailed_ false, so save() may create it.
    if (!QFile::exists(path)) {
        loadFailed_ = false;
        return;
    }
    QByteArray data = RegularFileReader::readAll(path);

    // Only the chosen encoding's mark is stripped; any other leading mark stays in the first
    // line's bytes.
    const QByteArray bom = byteOrderMark(encoding);
    if (!bom.isEmpty() && data.startsWith(bom))
        data.remove(0, bom.size());

    // Lines collect in a local vector and reach lines_ only after every line has decoded. A throw
    // therefore leaves lines_ empty and loadFailed_ true.
    std::vector<Line> lines;
    bool inSection = false;
    for (QByteArray &bytes : splitLines(data, encoding)) {
        bool ok = false;
        QString text = decodeText(bytes, encoding, ok);
        if (!ok)
            throw EncodingError(QStringLiteral("Invalid %1 text.").arg(encodingName(encoding)));
        lines.push_back(makeLine(std::move(bytes), std::move(text), inSection));
        // Once set, inSection stays true; it affects only the lines after the header.
        if (lines.back().kind == Kind::Header)
            inSection = true;
    }
    lines_ = std::move(lines);
    loadFailed_ = false;
}

void IniDocument::save(const QString &path) const
{
    if (loadFailed_)
        throw Exception(
            QStringLiteral("IniDocument.save(): The file \"%1\" did not load; saving would lose its content.")
                .arg(fileName_));

    QByteArray lineEnd;
    // In UTF-16 the line end is four bytes, e.g. 0D 00 0A 00 little-endian. ok is ignored because
    // these two characters always encode.
    if (isUtf16(encoding_)) {
        bool ok = false;
        lineEnd = encodeText(QStringLiteral("\r\n"), encoding_, ok);
    } else {
        lineEnd = QByteArrayLiteral("\r\n");
    }
    // Every line, the last included, gets a line end. Because a final line end adds no line on
    // reading, a reload gives the same lines.
    QByteArray out = byteOrderMark(encoding_);
    for (const Line &line : lines_) {
        out += line.bytes;
        out += lineEnd;
    }

    AppPaths::createFolder(QFileInfo(path).absolutePath());
    WholeFileWriter file(path);
    // Short-circuiting stops at the first failing step, so commit runs only after open and write
    // succeed.
    if (!file.open() || !file.write(out) || !file.commit())
        throw IoError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
}

void IniDocument::save() const
{
    save(fileName_);
}

void IniDocument::clear()
{
    lines_.clear();
    // Resetting loadFailed_ allows saving again, which then writes the now empty document.
    loadFailed_ = false;
}

// After a match, the next header of any name ends the range, so a later duplicate section lies
// outside it. With "[A]" at 0, "[B]" at 3 and "[A]" at 5, findSection("a") gives header 0 and end
// 3. A matched last section runs to the end; a missing one keeps -1 and -1.
IniDocument::Range IniDocument::findSection(const QString &section) const
{
    Range range;
    for (qsizetype i = 0; i < qsizetype(lines_.size()); ++i) {
        if (lines_[i].kind != Kind::Header)
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameTextAZ(lines_[i].name, section))
            range.header = i;
    }
    if (range.header >= 0)
        range.end = qsizetype(lines_.size());
    return range;
}

// Only lines strictly between the header and end are searched, and the first matching key wins.
qsizetype IniDocument::findKey(const Range &range, const QString &key) const
{
    if (range.header < 0)
        return -1;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        if (lines_[i].kind == Kind::Key && sameTextAZ(lines_[i].name, key))
            return i;
    }
    return -1;
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Line &line : lines_) {
        if (line.kind == Kind::Header)
            appendOnce(names, line.name);
    }
    return names;
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section).header >= 0;
}

QStringList IniDocument::keyNames(const QString &section) const
{
    QStringList names;
    const Range range = findSection(section);
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        if (lines_[i].kind == Kind::Key)
            appendOnce(names, lines_[i].name);
    }
    return names;
}

bool IniDocument::hasKey(const QString &section, const QString &key) const
{
    return findKey(findSection(section), key) >= 0;
}

QString IniDocument::value(const QString &section, const QString &key, const QString &defaultValue, bool *found) const
{
    const qsizetype i = findKey(findSection(section), key);
    if (found)
        *found = i >= 0;
    return i >= 0 ? lines_[i].value : defaultValue;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    // Each check guards the file's structure: the line written must read back as this one key
    // of this one section, never as further keys, a comment or a header.
    if (hasLineBreak(section))
        throw Exception(QStringLiteral("IniDocument.setValue(): Invalid section name \"%1\".").arg(section));
    if (hasLineBreak(key))
        throw Exception(QStringLiteral("IniDocument.setValue(): Invalid key name \"%1\".").arg(key));
    if (hasLineBreak(value))
        throw Exception(QStringLiteral("IniDocument.setValue(): Line break in value of key \"%1\".").arg(key));

    // The line is parsed as load() would read it inside a section. A key holding "=", starting
    // with ";" or bracketed reads back as another kind or name; e.g. key "a=b" parses as name "a".
    // Comparing with the trimmed key lets surrounding spaces pass, while the text keeps them as
    // passed.
    Line keyLine = encodedLine(key + u'=' + value, true);
    if (keyLine.kind != Kind::Key || keyLine.name != trimText(key))
        throw Exception(QStringLiteral("IniDocument.setValue(): Invalid key name \"%1\".").arg(key));

    const Range range = findSection(section);
    // The header is encoded before anything is appended, so a failure changes nothing. An empty
    // document gets no blank separator line.
    if (range.header < 0) {
        Line header = encodedLine(u'[' + section + u']', true);
        if (!lines_.empty() && lines_.back().kind != Kind::Blank)
            lines_.push_back(makeLine(QByteArray(), QString(), false));
        lines_.push_back(std::move(header));
        lines_.push_back(std::move(keyLine));
        return;
    }

    // Only the first matching line is replaced; later duplicates in the section stay.
    if (const qsizetype i = findKey(range, key); i >= 0) {
        lines_[i] = std::move(keyLine);
        return;
    }
    // Inserting after the last key line keeps trailing comments and blanks at the section's end.
    // With the header at 2, keys at 3 and 4 and a blank at 5, insertAt is 5.
    qsizetype insertAt = range.header + 1;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        if (lines_[i].kind == Kind::Key)
            insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + insertAt, std::move(keyLine));
}

bool IniDocument::deleteKey(const QString &section, const QString &key)
{
    const Range range = findSection(section);
    bool removed = false;
    // Walking backwards keeps the indexes still to visit valid after each erase. Every duplicate
    // of the key in the first section is removed.
    for (qsizetype i = range.end - 1; range.header >= 0 && i > range.header; --i) {
        if (lines_[i].kind == Kind::Key && sameTextAZ(lines_[i].name, key)) {
            lines_.erase(lines_.begin() + i);
            removed = true;
        }
    }
    return removed;
}

bool IniDocument::eraseSection(const QString &section)
{
    const Range range = findSection(section);
    if (range.header < 0)
        return false;
    // Removes the header and every line up to, but not including, the next header.
    lines_.erase(lines_.begin() + range.header, lines_.begin() + range.end);
    return true;
}

QStringList IniDocument::lines() const
{
    QStringList texts;
    texts.reserve(qsizetype(lines_.size()));
    for (const Line &line : lines_)
        texts.append(line.text);
    return texts;
}
