#include "platform/core/XlsxPackageCheck.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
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
constexpr size_t kChunk = 64 * 1024;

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
            count(joint.data(), carried_ + head, carried_, carried_);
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

    // Counts the row starts that begin before `starts` in text[0, size), lie wholly inside and
    // end after `from`; one cut by the end is counted with the next piece. Found by their "w",
    // which is rarer in a sheet than "<".
    void count(const char *text, size_t size, size_t starts, size_t from)
    {
        static constexpr std::string_view kRow = "<row ";
        const char *const end = text + size;
        for (const char *p = text; (p = static_cast<const char *>(std::memchr(p, 'w', size_t(end - p)))); ++p) {
            const size_t at = size_t(p - text);
            if (at < 3)
                continue;
            const size_t begin = at - 3;
            if (begin < starts && begin + kRow.size() <= size && begin + kRow.size() > from
                && std::memcmp(text + begin, kRow.data(), kRow.size()) == 0)
                ++rows;
        }
    }

    std::array<char, kCarry> tail_{};
    size_t carried_ = 0;
};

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
            const XlsxSheetCount *expected = nullptr;
            if (entry.name.startsWith("xl/worksheets/sheet") && entry.name.endsWith(".xml")) {
                bool ok = false;
                const qsizetype n = entry.name.mid(19, entry.name.size() - 23).toLongLong(&ok);
                if (ok && n >= 1 && size_t(n) <= sheets.size())
                    expected = &sheets[size_t(n - 1)];
            }
            if (QString error = checkEntry(entry, expected); !error.isEmpty())
                return QStringLiteral("%1 in the package: %2").arg(QString::fromLatin1(entry.name), error);
        }
        return {};
    }

private:
    bool readAt(qint64 offset, void *into, qint64 size)
    {
        return file_.seek(offset) && file_.read(static_cast<char *>(into), size) == size;
    }

    QString readDirectory(std::vector<Entry> &entries)
    {
        // libxlsxwriter writes no archive comment: the end record closes the file.
        const qint64 size = file_.size();
        std::array<unsigned char, kEndRecordSize> end{};
        if (size < kEndRecordSize || !readAt(size - kEndRecordSize, end.data(), kEndRecordSize)
            || le32(end.data()) != kEndOfDirectory)
            return QStringLiteral("the zip directory is missing");
        const std::uint32_t count = le16(end.data() + 10);
        const std::uint32_t directorySize = le32(end.data() + 12);
        const std::uint32_t directoryOffset = le32(end.data() + 16);
        if (qint64(directoryOffset) + directorySize > size - kEndRecordSize)
            return QStringLiteral("the zip directory is damaged");
        QByteArray directory(qsizetype(directorySize), '\0');
        if (!readAt(directoryOffset, directory.data(), directorySize))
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

    QString checkEntry(const Entry &entry, const XlsxSheetCount *expected)
    {
        std::array<unsigned char, kLocalHeaderSize> header{};
        if (!readAt(entry.headerOffset, header.data(), kLocalHeaderSize) || le32(header.data()) != kLocalHeader)
            return QStringLiteral("its header is damaged");
        qint64 offset =
            qint64(entry.headerOffset) + kLocalHeaderSize + le16(header.data() + 26) + le16(header.data() + 28);
        if (entry.method != 0 && entry.method != Z_DEFLATED)
            return QStringLiteral("unknown compression");

        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return QStringLiteral("no memory to inflate it");
        const std::unique_ptr<z_stream, int (*)(z_stream *)> guard(&z, inflateEnd);
        std::vector<unsigned char> in(kChunk);
        std::vector<unsigned char> out(kChunk);
        SheetScan scan;
        uLong crc = crc32(0, nullptr, 0);
        std::uint64_t produced = 0;
        std::uint64_t left = entry.packedSize;
        bool finished = entry.method == 0 && left == 0;
        while (!finished) {
            if (z.avail_in == 0) {
                if (left == 0)
                    return QStringLiteral("its data ends early");
                const auto n = static_cast<uInt>(std::min<std::uint64_t>(left, kChunk));
                if (!readAt(offset, in.data(), n))
                    return QStringLiteral("its data cannot be read");
                offset += n;
                left -= n;
                z.next_in = in.data();
                z.avail_in = n;
            }
            size_t have = 0;
            if (entry.method == 0) {
                have = z.avail_in;
                std::memcpy(out.data(), z.next_in, have);
                z.avail_in = 0;
                finished = left == 0;
            } else {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                const int status = inflate(&z, Z_NO_FLUSH);
                if (status != Z_OK && status != Z_STREAM_END)
                    return QStringLiteral("its data is damaged");
                have = out.size() - z.avail_out;
                finished = status == Z_STREAM_END;
            }
            crc = crc32(crc, out.data(), static_cast<uInt>(have));
            produced += have;
            if (expected)
                scan.feed(out.data(), have);
        }
        if (produced != entry.size || crc != entry.crc)
            return QStringLiteral("its size or CRC does not match");
        if (expected && (scan.rows != expected->rows || !scan.endsRoot()))
            return QStringLiteral("%1 rows were written, %2 arrived%3")
                .arg(expected->rows)
                .arg(scan.rows)
                .arg(scan.endsRoot() ? QString() : QStringLiteral(", cut off"));
        return {};
    }

    QFile file_;
};

} // namespace

QString checkXlsxPackage(const QString &path, const std::vector<XlsxSheetCount> &sheets)
{
    return PackageReader(path).check(sheets);
}
