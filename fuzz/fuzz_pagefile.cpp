// Saved pages (".prn") a user opens in the preview: any bytes. A file is either refused with
// IoError or every page it lists can be read, and saving those pages gives a file that
// reads back the same.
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
    std::vector<Page> pages;
    for (const qint64 offset : loaded.pageOffsets)
        pages.push_back(PageFile::readPage(*loaded.data, offset));

    // What was read is saved again and reads back the same.
    const QString again = QDir(fuzzFolder()).filePath(QStringLiteral("again.prn"));
    PageFile::save(again, loaded.orientation, int(pages.size()), [&](int n) { return pages[std::size_t(n - 1)]; });
    const PageFile::Loaded reloaded = PageFile::load(again);
    FUZZ_CHECK(reloaded.orientation == loaded.orientation);
    FUZZ_CHECK(reloaded.pageOffsets.size() == pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        FUZZ_CHECK(PageFile::readPage(*reloaded.data, reloaded.pageOffsets[i]) == pages[i]);
    return 0;
}
