// Settings files read through the library's key tables: any bytes in any of the four
// encodings, with the sections and keys the file itself names registered (every other key
// encrypted), so that stored cipher texts are decrypted too. A file that loads is read key by
// key, written back and read again to the same values.
#include "FuzzInput.h"

#include "common/uCommCrypto.h"
#include "common/uCommIniFile.h"
#include "platform/core/Exception.h"

namespace {

using Encoding = IniDocument::Encoding;

constexpr Encoding kEncodings[] = {Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE, Encoding::Ansi};
constexpr int kMaxSections = 8;
constexpr int kMaxKeys = 16;

// Registers the file's own sections and keys; false when it does not load.
bool registerFromFile(TCommIniFile &ini, const QString &path, Encoding encoding)
{
    IniDocument doc;
    try {
        doc.load(path, encoding);
    } catch (const Exception &) {
        return false;
    }
    QStringList sections = doc.sectionNames();
    sections.removeAll(QString()); // a section needs a name to be read at all
    sections = sections.mid(0, kMaxSections);
    for (const QString &name : sections) {
        TCommIniSection *section = ini.NewSection();
        section->setSectionName(name);
        const QStringList keys = doc.keyNames(name).mid(0, kMaxKeys);
        for (int i = 0; i < keys.size(); ++i)
            section->Key(i, keys[i], QStringLiteral("default"), QStringLiteral("initial"), i % 2 == 1);
    }
    return !sections.isEmpty();
}

QStringList valuesOf(TCommIniFile &ini)
{
    QStringList values;
    for (int s = 0; s < ini.SectionCount(); ++s) {
        TCommIniSection *section = ini.Section(s);
        for (int i = 0; i < section->Count(); ++i)
            values.append(section->ValueRead(i));
    }
    return values;
}

// The cipher behind the encrypted keys, made once for the process and kept as long as it runs.
void makeCipher()
{
    TCommCryptoSecrets secrets;
    TCommCryptoSecrets::ParseKey(QStringLiteral("00112233445566778899AABBCCDDEEFF"), secrets.keys[cKey3]);
    CommCrypto = new TCommCrypto(secrets);
}

void readAll(TCommIniFile &ini)
{
    for (int s = 0; s < ini.SectionCount(); ++s) {
        ini.Section(s)->Read();
        FUZZ_CHECK(ini.Section(s)->loaded());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (!CommCrypto)
        makeCipher();
    const FuzzInput input(data, size);
    const Encoding encoding = kEncodings[input.selector % 4];
    const QString path = writeFuzzFile(QStringLiteral("Config.ini"), input.rest);

    TCommIniFile ini;
    ini.SetFilename(path);
    ini.SetEncoding(encoding);
    if (!registerFromFile(ini, path, encoding))
        return 0;
    readAll(ini);

    // Values holding a line break cannot be written as plain text; such a section is refused
    // whole and keeps its file lines.
    for (int s = 0; s < ini.SectionCount(); ++s) {
        try {
            ini.Section(s)->Write(-1);
        } catch (const Exception &) {}
    }
    const QStringList written = valuesOf(ini);
    readAll(ini);
    FUZZ_CHECK(valuesOf(ini) == written);
    return 0;
}
