// INI documents as a user may hand them over (settings copied from another machine, edited by
// hand, damaged): any bytes in any of the four encodings. A document that loads must answer
// every query, take a value for each key it lists and read back what it saved line for line.
#include "FuzzInput.h"

#include "platform/core/Exception.h"
#include "platform/core/IniDocument.h"

namespace {

using Encoding = IniDocument::Encoding;

constexpr Encoding kEncodings[] = {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE, Encoding::Ansi};

bool load(IniDocument &doc, const QString &path, Encoding encoding)
{
    try {
        doc.load(path, encoding);
        return true;
    } catch (const Exception &) {
        return false; // unreadable text is refused, which is the reader's job
    }
}

void checkQueries(const IniDocument &doc)
{
    for (const QString &section : doc.sectionNames()) {
        FUZZ_CHECK(doc.hasSection(section));
        for (const QString &key : doc.keyNames(section)) {
            bool found = false;
            doc.value(section, key, QString(), &found);
            FUZZ_CHECK(found);
        }
    }
}

// Every listed key takes a new value in place; a new section and key are appended.
void checkEdits(IniDocument &doc)
{
    for (const QString &section : doc.sectionNames()) {
        for (const QString &key : doc.keyNames(section)) {
            doc.setValue(section, key, QStringLiteral("fuzz"));
            FUZZ_CHECK(doc.value(section, key) == QLatin1String("fuzz"));
        }
    }
    doc.setValue(QStringLiteral("FuzzAdded"), QStringLiteral("Key"), QStringLiteral("v"));
    FUZZ_CHECK(doc.value(QStringLiteral("FuzzAdded"), QStringLiteral("Key")) == QLatin1String("v"));
}

void checkRoundTrip(const IniDocument &doc, Encoding encoding)
{
    const QString path = writeFuzzFile(QStringLiteral("saved.ini"), QByteArray());
    doc.save(path);
    IniDocument again;
    FUZZ_CHECK(load(again, path, encoding));
    FUZZ_CHECK(again.lines() == doc.lines());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInput input(data, size);
    const Encoding encoding = kEncodings[input.selector % 4];
    const QString path = writeFuzzFile(QStringLiteral("input.ini"), input.rest);

    IniDocument doc;
    if (!load(doc, path, encoding))
        return 0;
    checkQueries(doc);
    checkRoundTrip(doc, encoding);
    checkEdits(doc);
    checkRoundTrip(doc, encoding);
    const QStringList sections = doc.sectionNames();
    for (const QString &section : sections) {
        for (const QString &key : doc.keyNames(section))
            FUZZ_CHECK(doc.deleteKey(section, key));
        FUZZ_CHECK(doc.eraseSection(section));
    }
    return 0;
}
