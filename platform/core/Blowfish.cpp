/*
 * Holds nettle's Blowfish context on the heap and tracks whether a key schedule is loaded. The
 * context is zeroed with explicit_bzero at construction, before each new key and in the
 * destructor. encrypt and decrypt both go through check(), which refuses a missing key or a
 * partial block before nettle processes the whole buffer block by block.
 */
#include "platform/core/Blowfish.h"

#include "platform/core/Exception.h"

#include <nettle/blowfish.h>

#include <string.h>

// These tie the public sizes to nettle's own, so the buffers handed to nettle always match what it
// reads.
static_assert(Blowfish::KeySize == BLOWFISH128_KEY_SIZE);
static_assert(Blowfish::BlockSize == BLOWFISH_BLOCK_SIZE);

Blowfish::Blowfish() : ctx_(std::make_unique<blowfish_ctx>())
{
    explicit_bzero(ctx_.get(), sizeof(blowfish_ctx));
}

Blowfish::Blowfish(const QByteArray &key) : Blowfish()
{
    setKey(key);
}

Blowfish::~Blowfish()
{
    clear();
}

void Blowfish::setKey(const QByteArray &key)
{
    if (key.size() != KeySize)
        throw Exception(QStringLiteral("Blowfish.setKey(): The key must be %1 bytes.").arg(KeySize));
    // clear() also resets hasKey_; the flag is set again only once the new schedule is built.
    clear();
    // The result only reports a weak key; such a key still gives a working schedule.
    (void)blowfish128_set_key(ctx_.get(), reinterpret_cast<const uint8_t *>(key.constData()));
    hasKey_ = true;
}

void Blowfish::clear()
{
    explicit_bzero(ctx_.get(), sizeof(blowfish_ctx));
    hasKey_ = false;
}

void Blowfish::check(const QByteArray &data, const char *method) const
{
    if (!hasKey_)
        throw Exception(QStringLiteral("Blowfish.%1(): No key set.").arg(QLatin1String(method)));
    if (data.size() % BlockSize != 0)
        throw Exception(QStringLiteral("Blowfish.%1(): Data length %2 is not a multiple of %3.")
                            .arg(QLatin1String(method))
                            .arg(data.size())
                            .arg(BlockSize));
}

QByteArray Blowfish::encrypt(const QByteArray &data) const
{
    check(data, "encrypt");
    QByteArray out(data.size(), Qt::Uninitialized);
    // Empty input skips nettle and returns an empty array.
    if (!data.isEmpty())
        blowfish_encrypt(ctx_.get(), size_t(data.size()), reinterpret_cast<uint8_t *>(out.data()),
                         reinterpret_cast<const uint8_t *>(data.constData()));
    return out;
}

QByteArray Blowfish::decrypt(const QByteArray &data) const
{
    check(data, "decrypt");
    QByteArray out(data.size(), Qt::Uninitialized);
    if (!data.isEmpty())
        blowfish_decrypt(ctx_.get(), size_t(data.size()), reinterpret_cast<uint8_t *>(out.data()),
                         reinterpret_cast<const uint8_t *>(data.constData()));
    return out;
}
