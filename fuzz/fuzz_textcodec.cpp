// Text in the code pages files reach the program in: UTF-8, UTF-16 either way round, and CP949
// from Korean Windows. Whatever decodes cleanly must encode back cleanly to the same text; the
// lenient ANSI conversion must take any text, lone surrogates included.
#include "FuzzInput.h"

#include "platform/core/TextCodec.h"

#include <cstring>

namespace {

const QString kCodePages[] = {QStringLiteral("UTF-8"), QStringLiteral("UTF-16LE"), QStringLiteral("UTF-16BE"),
                              QStringLiteral("CP949")};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInput input(data, size);
    const QString &codePage = kCodePages[input.selector % 4];

    bool ok = false;
    const QString text = TextCodec::decode(input.rest, codePage, &ok);
    if (ok) {
        bool encoded = false;
        const QByteArray bytes = TextCodec::encode(text, codePage, &encoded);
        FUZZ_CHECK(encoded);
        // Qt's UTF decoders and glibc's CP949 table are one-to-one on well-formed input.
        FUZZ_CHECK(bytes == input.rest);
    } else {
        // The text holds what decoded before the fault: it encodes to a prefix of the bytes.
        bool encoded = false;
        FUZZ_CHECK(input.rest.startsWith(TextCodec::encode(text, codePage, &encoded)));
        FUZZ_CHECK(encoded);
    }

    // Any QString, as a UTF-16 reading of the bytes gives it, converts to ANSI with "?" for what
    // CP949 lacks, and that reads back cleanly.
    QString any(input.rest.size() / 2, Qt::Uninitialized);
    std::memcpy(any.data(), input.rest.constData(), std::size_t(any.size()) * 2);
    bool back = false;
    const QString lenient = TextCodec::fromAnsi(TextCodec::toAnsiLenient(any), &back);
    FUZZ_CHECK(back);
    FUZZ_CHECK(lenient.size() <= any.size());
    return 0;
}
