#include "platform/core/XlsxPackageCheck.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <zlib.h>

namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr qint64 kEndRecordSize = 22;
constexpr qint64 kDirectoryEntrySize = 46;
constexpr qint64 kLocalHeaderSize = 30;

std::uint32_t le16(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

std::uint32_t le32(const unsigned char *p)
{
    return le16(p) | le16(p + 2) << 16;
}

struct Entry
{
    QByteArray name;
    std::uint32_t method = 0;
    std::uint32_t crc = 0;
    std::uint32_t packedSize = 0;
    std::uint32_t size = 0;
    std::uint32_t headerOffset = 0;
};

// Counts the starts of the sheet's row elements in inflated data that arrives in pieces, and
// keeps its last bytes to see how it ends. Element names cannot occur in texts, where "<" is
// always written as "&lt;".
class SheetScan
{
public:
    void feed(const unsigned char *data, size_t size)
    {
        const char *const text = reinterpret_cast<const char *>(data);
        // An element start cut by the end of the last piece: its tail joined to this head.
        if (carried_ > 0) {
            std::array<char, 2 * kCarry> joint{};
            std::memcpy(joint.data(), tail_.data(), carried_);
            const size_t head = std::min(size, kCarry);
            std::memcpy(joint.data() + carried_, text, head);
            count(joint.data(), carried_ + head, carried_, carried_); // begun in the tail, ended in the head
        }
        count(text, size, size, 0);
        // The last bytes, for the next piece and for how the part ends.
        if (size >= kCarry) {
            std::memcpy(tail_.data(), text + size - kCarry, kCarry);
            carried_ = kCarry;
        } else {
            const size_t keep = std::min(carried_, kCarry - size);
            std::memmove(tail_.data(), tail_.data() + carried_ - keep, keep);
            std::memcpy(tail_.data() + keep, text, size);
            carried_ = keep + size;
        }
    }
    bool endsRoot() const
    {
        std::string_view end(tail_.data(), carried_);
        while (!end.empty() && std::isspace(static_cast<unsigned char>(end.back())))
            end.remove_suffix(1);
        return end.ends_with("</worksheet>");
    }

    std::int64_t rows = 0;

private:
    static constexpr size_t kCarry = 16;

    // Counts the row starts in text[0, size) that begin before `startsBefore`, lie wholly
    // inside and end after `endsAfter`; one cut by the end is counted with the next piece.
    // Found by their "w", which is rarer in a sheet than "<".
    void count(const char *text, size_t size, size_t startsBefore, size_t endsAfter)
    {
        static constexpr std::string_view kRow = "<row ";
        const char *const end = text + size;
        for (const char *p = text; (p = static_cast<const char *>(std::memchr(p, 'w', size_t(end - p)))); ++p) {
            const size_t at = size_t(p - text);
            if (at < 3)
                continue;
            const size_t begin = at - 3;
            if (begin < startsBefore && begin + kRow.size() <= size && begin + kRow.size() > endsAfter
                && std::memcmp(text + begin, kRow.data(), kRow.size()) == 0)
                ++rows;
        }
    }

    std::array<char, kCarry> tail_{};
    size_t carried_ = 0;
};

bool readAt(QFile &file, qint64 offset, void *into, qint64 size)
{
    return file.seek(offset) && file.read(static_cast<char *>(into), size) == size;
}

// The data of one entry, stored or deflated, in pieces of at most kXlsxCheckPiece bytes.
class EntryData
{
public:
    EntryData(QFile &file, const Entry &entry, qint64 offset)
        : file_(file), stored_(entry.method == 0), offset_(offset), left_(entry.packedSize),
          finished_(stored_ && left_ == 0)
    {}
    ~EntryData()
    {
        if (inflating_)
            inflateEnd(&z_);
    }
    EntryData(const EntryData &) = delete;
    EntryData &operator=(const EntryData &) = delete;

    bool start()
    {
        inflating_ = !stored_ && inflateInit2(&z_, -MAX_WBITS) == Z_OK;
        return stored_ || inflating_;
    }

    // The next piece; false at the end, or when the data is wrong (error()).
    bool next(const unsigned char *&piece, size_t &size)
    {
        if (finished_ || !error_.isEmpty())
            return false;
        if (z_.avail_in == 0 && left_ > 0 && !readInput())
            return false;
        if (stored_) {
            piece = z_.next_in;
            size = z_.avail_in;
            z_.avail_in = 0;
            finished_ = left_ == 0;
            return true;
        }
        piece = out_.data();
        size = inflatePiece();
        return error_.isEmpty();
    }

    const QString &error() const { return error_; }

private:
    bool readInput()
    {
        const auto n = static_cast<uInt>(std::min<std::uint64_t>(left_, kXlsxCheckPiece));
        if (!readAt(file_, offset_, in_.data(), n)) {
            error_ = QStringLiteral("its data cannot be read");
            return false;
        }
        offset_ += n;
        left_ -= n;
        z_.next_in = in_.data();
        z_.avail_in = n;
        return true;
    }

    // Inflate stops when its output is full or its input used up. The data ends early only
    // when it had room left to write, no input is left and the stream did not end: with the
    // output full, the rest may still wait inside inflate (a fixed-code block's last match).
    size_t inflatePiece()
    {
        if (z_.avail_in == 0 && left_ == 0 && roomLeft_) {
            error_ = QStringLiteral("its data ends early");
            return 0;
        }
        z_.next_out = out_.data();
        z_.avail_out = static_cast<uInt>(out_.size());
        // Z_BUF_ERROR: nothing could be done, which the next call tells as an early end.
        const int status = inflate(&z_, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            error_ = QStringLiteral("its data is damaged");
            return 0;
        }
        roomLeft_ = z_.avail_out > 0;
        finished_ = status == Z_STREAM_END;
        return out_.size() - z_.avail_out;
    }

    QFile &file_;
    const bool stored_;
    qint64 offset_;
    std::uint64_t left_; // packed bytes not read yet
    bool finished_;
    bool inflating_ = false;
    bool roomLeft_ = true;
    z_stream z_{};
    std::vector<unsigned char> in_ = std::vector<unsigned char>(kXlsxCheckPiece);
    std::vector<unsigned char> out_ = std::vector<unsigned char>(stored_ ? 0 : kXlsxCheckPiece);
    QString error_;
};

// A sheet part's rows against what was written: empty when they agree.
QString rowsVerdict(const XlsxSheetCount &expected, const SheetScan &scan)
{
    if (scan.rows == expected.rows && scan.endsRoot())
        return {};
    return QStringLiteral("%1 rows were written, %2 arrived%3")
        .arg(expected.rows)
        .arg(scan.rows)
        .arg(scan.endsRoot() ? QString() : QStringLiteral(", cut off"));
}

class PackageReader
{
public:
    explicit PackageReader(const QString &path) : file_(path) {}

    QString check(const std::vector<XlsxSheetCount> &sheets)
    {
        if (!file_.open(QIODevice::ReadOnly))
            return file_.errorString();
        std::vector<Entry> entries;
        if (QString error = readDirectory(entries); !error.isEmpty())
            return error;
        for (size_t i = 0; i < sheets.size(); ++i) {
            const QByteArray part = "xl/worksheets/sheet" + QByteArray::number(qulonglong(i + 1)) + ".xml";
            if (std::none_of(entries.begin(), entries.end(), [&](const Entry &e) { return e.name == part; }))
                return QStringLiteral("the package has no %1").arg(QString::fromLatin1(part));
        }
        for (const Entry &entry : entries) {
            if (QString error = checkEntry(entry, expectedOf(entry, sheets)); !error.isEmpty())
                return QStringLiteral("%1 in the package: %2").arg(QString::fromLatin1(entry.name), error);
        }
        return {};
    }

private:
    // What a sheet part must hold; nullptr for any other part.
    static const XlsxSheetCount *expectedOf(const Entry &entry, const std::vector<XlsxSheetCount> &sheets)
    {
        if (!entry.name.startsWith("xl/worksheets/sheet") || !entry.name.endsWith(".xml"))
            return nullptr;
        bool ok = false;
        const qsizetype n = entry.name.mid(19, entry.name.size() - 23).toLongLong(&ok);
        return ok && n >= 1 && size_t(n) <= sheets.size() ? &sheets[size_t(n - 1)] : nullptr;
    }

    QString readDirectory(std::vector<Entry> &entries)
    {
        // libxlsxwriter writes no archive comment: the end record closes the file.
        const qint64 size = file_.size();
        std::array<unsigned char, kEndRecordSize> end{};
        if (size < kEndRecordSize || !readAt(file_, size - kEndRecordSize, end.data(), kEndRecordSize)
            || le32(end.data()) != kEndOfDirectory)
            return QStringLiteral("the zip directory is missing");
        const std::uint32_t count = le16(end.data() + 10);
        const std::uint32_t directorySize = le32(end.data() + 12);
        const std::uint32_t directoryOffset = le32(end.data() + 16);
        if (qint64(directoryOffset) + directorySize > size - kEndRecordSize)
            return QStringLiteral("the zip directory is damaged");
        QByteArray directory(qsizetype(directorySize), '\0');
        if (!readAt(file_, directoryOffset, directory.data(), directorySize))
            return QStringLiteral("the zip directory cannot be read");
        const auto *p = reinterpret_cast<const unsigned char *>(directory.constData());
        const unsigned char *const last = p + directory.size();
        for (std::uint32_t i = 0; i < count; ++i) {
            if (last - p < kDirectoryEntrySize || le32(p) != kDirectoryEntry)
                return QStringLiteral("the zip directory is damaged");
            Entry e;
            e.method = le16(p + 10);
            e.crc = le32(p + 16);
            e.packedSize = le32(p + 20);
            e.size = le32(p + 24);
            const std::uint32_t nameLength = le16(p + 28);
            const std::uint32_t skip = nameLength + le16(p + 30) + le16(p + 32);
            e.headerOffset = le32(p + 42);
            if (last - p < kDirectoryEntrySize + skip)
                return QStringLiteral("the zip directory is damaged");
            e.name = QByteArray(reinterpret_cast<const char *>(p + kDirectoryEntrySize), qsizetype(nameLength));
            entries.push_back(std::move(e));
            p += kDirectoryEntrySize + skip;
        }
        return {};
    }

    // Where the entry's data starts, past its local header; false when the header is damaged.
    bool findData(const Entry &entry, qint64 &offset)
    {
        std::array<unsigned char, kLocalHeaderSize> header{};
        if (!readAt(file_, entry.headerOffset, header.data(), kLocalHeaderSize) || le32(header.data()) != kLocalHeader)
            return false;
        offset = qint64(entry.headerOffset) + kLocalHeaderSize + le16(header.data() + 26) + le16(header.data() + 28);
        return true;
    }

    // The entry read whole: its size and CRC, and for a sheet part its rows and its end.
    QString checkEntry(const Entry &entry, const XlsxSheetCount *expected)
    {
        qint64 offset = 0;
        if (!findData(entry, offset))
            return QStringLiteral("its header is damaged");
        if (entry.method != 0 && entry.method != Z_DEFLATED)
            return QStringLiteral("unknown compression");
        EntryData data(file_, entry, offset);
        if (!data.start())
            return QStringLiteral("no memory to inflate it");
        SheetScan scan;
        uLong crc = crc32(0, nullptr, 0);
        std::uint64_t produced = 0;
        const unsigned char *piece = nullptr;
        size_t size = 0;
        while (data.next(piece, size)) {
            crc = crc32(crc, piece, static_cast<uInt>(size));
            produced += size;
            if (expected)
                scan.feed(piece, size);
        }
        if (!data.error().isEmpty())
            return data.error();
        if (produced != entry.size || crc != entry.crc)
            return QStringLiteral("its size or CRC does not match");
        return expected ? rowsVerdict(*expected, scan) : QString();
    }

    QFile file_;
};

} // namespace

QString checkXlsxPackage(const QString &path, const std::vector<XlsxSheetCount> &sheets)
{
    return PackageReader(path).check(sheets);
}
