#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// An INI file held in memory line by line, so that a save changes only the lines the program
// set: comments, blank lines, unknown sections and keys, lines before the first section and
// later duplicate sections go back to disk byte for byte as they were read. Not QSettings,
// which re-sorts keys, strips quotes, reads backslashes as escapes and drops comments.
//
// Lines are read after trimming every character of code 32 and below. A line starting with
// ";" is a comment, "[name]" opens a section (name trimmed), and inside a section a line with
// "=" is a key: the trimmed text before the first "=" is the name, the trimmed text after it
// the value, taken literally. Names compare folding A to Z only, so Korean names must match
// exactly. The first section of a name is the one read and written; a key is the first of its
// name in that section.
class IniDocument
{
public:
    enum class Encoding {
        Utf8,    // byte-order mark EF BB BF
        Utf16LE, // FF FE
        Utf16BE, // FE FF
        Ansi,    // TextCodec::ansiCodePage(), no byte-order mark
    };

    explicit IniDocument(Encoding encoding = Encoding::Utf8) : encoding_(encoding) {}

    // Reads `path` in `encoding`, replacing the document. A missing file gives an empty
    // document. Only that encoding's own byte-order mark is skipped; lines end at CR LF, LF or
    // CR. Raises IoError with the system's text when the file cannot be read, or
    // "\"<path>\" is not a regular file." for a FIFO, a folder or a device (RegularFileReader),
    // and EncodingError ("Invalid UTF-8 text.") when its bytes do not decode: such a file is
    // never taken for an empty one, and save() refuses until the next successful load() or
    // clear().
    void load(const QString &path, Encoding encoding = Encoding::Utf8);

    // Writes the byte-order mark, then every line followed by CR LF, through QSaveFile so a
    // crash never leaves half a file. The file's folder is created first (one level). Raises
    // IoError `Cannot create file "<path>". ` + the system's text when it cannot be written.
    void save(const QString &path) const;
    // Saves to fileName().
    void save() const;

    // Empties the document (keeping the file name and encoding) and clears a failed load.
    void clear();

    QString fileName() const { return fileName_; }
    void setFileName(const QString &path) { fileName_ = path; }
    Encoding encoding() const { return encoding_; }

    // Section names as written in the file, each name once (its first section), in file order.
    QStringList sectionNames() const;
    bool hasSection(const QString &section) const;
    // Key names of the section as written in the file, each name once, in file order.
    QStringList keyNames(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;

    // The key's value; `defaultValue` when the section or key is missing. `found` (when given)
    // tells a missing key from one with an empty value.
    QString value(const QString &section, const QString &key, const QString &defaultValue = QString(),
                  bool *found = nullptr) const;

    // The key's line becomes "key=value" with the name as passed. A new key goes right after
    // the section's last key line (after its header when it has none); a new section is
    // appended, after one blank line when the last line is not blank. A name holding CR or LF,
    // a key holding "=", or a value holding CR or LF would change the file's structure on the
    // next read and raises Exception; so does text the encoding cannot represent
    // (EncodingError). The document is unchanged after a failure.
    void setValue(const QString &section, const QString &key, const QString &value);

    // Removes every line of the key in the first section of that name; false when none.
    bool deleteKey(const QString &section, const QString &key);
    // Removes the first section of that name, its header and every line up to the next header
    // (comments there included); false when there is none.
    bool eraseSection(const QString &section);

    // The lines' texts, without line ends or byte-order mark.
    QStringList lines() const;

private:
    enum class Kind { Blank, Comment, Header, Key, Other };

    struct Line
    {
        QByteArray bytes; // as read, or as encoded when set; no line end
        QString text;
        Kind kind = Kind::Other;
        QString name;  // section or key name
        QString value; // key value
    };

    struct Range
    {
        qsizetype header = -1; // index of the header line, -1 when the section is missing
        qsizetype end = -1;    // one past the section's last line
    };

    static Line makeLine(QByteArray bytes, QString text, bool inSection);
    Line encodedLine(const QString &text, bool inSection) const;
    Range findSection(const QString &section) const;
    qsizetype findKey(const Range &range, const QString &key) const;

    QString fileName_;
    Encoding encoding_;
    std::vector<Line> lines_;
    bool loadFailed_ = false;
};
