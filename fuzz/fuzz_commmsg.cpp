// Language files (and their ".local" overrides) that a site edits by hand: any bytes, as UTF-8
// or in the ANSI code page (CP949). A file either loads or raises one of the library's
// exceptions, and every message it defined can then be looked up and filled in.
#include "FuzzInput.h"

#include "common/uCommMessages.h"
#include "platform/core/Exception.h"

namespace {

// The main file and the override are one input, split at the first form feed.
void writeFiles(const QByteArray &bytes, bool withLocal)
{
    const qsizetype split = bytes.indexOf('\f');
    const bool hasLocal = withLocal && split >= 0;
    writeFuzzFile(QStringLiteral("LANG.txt"), hasLocal ? bytes.left(split) : bytes);
    if (hasLocal)
        writeFuzzFile(QStringLiteral("LANG.txt.local"), bytes.mid(split + 1));
    else
        removeFuzzFile(QStringLiteral("LANG.txt.local"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInput input(data, size);
    writeFiles(input.rest, input.selector & 2);

    TCommMsg messages;
    messages.SetIsUTF8File(input.selector & 1);
    const QString path = QDir(fuzzFolder()).filePath(QStringLiteral("LANG.txt"));
    int langIdx = -1;
    try {
        langIdx = messages.LoadMessageOrRaise(path, 0, true, false);
    } catch (const Exception &) {
        // A bad line still leaves the language with what was read before it.
        langIdx = messages.GetLangIdxOfLanguage(QStringLiteral("LANG"));
        if (langIdx < 0)
            return 0;
    }
    FUZZ_CHECK(messages.IsValidLangIdx(langIdx));
    FUZZ_CHECK(messages.LanguageOfLangIdx(langIdx) == messages.MsgOfLang(langIdx, 0, QString()));
    const QStringList args{QStringLiteral("{@2}"), QStringLiteral("x")};
    for (int number = 0; number <= 99999; number += number < 64 ? 1 : 997)
        messages.MsgOfLang(langIdx, number, QStringLiteral("default {@1}"), args);
    messages.SetLangIdxOfCategory(0, langIdx);
    FUZZ_CHECK(messages.EqualLang(0, langIdx));
    return 0;
}
