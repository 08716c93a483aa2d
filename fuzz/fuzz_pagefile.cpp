// Saved pages (".prn") a user opens in the preview: any bytes. A file is either refused with
// IoError or every page it lists can be read.
#include "FuzzInput.h"

#include "platform/core/Exception.h"
#include "platform/ui/PageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path =
        writeFuzzFile(QStringLiteral("pages.prn"), QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    PageFile::Loaded loaded;
    try {
        loaded = PageFile::load(path);
    } catch (const IoError &) {
        return 0;
    }
    FUZZ_CHECK(loaded.data);
    for (const qint64 offset : loaded.pageOffsets)
        PageFile::readPage(*loaded.data, offset);
    return 0;
}
