#pragma once

#include <QByteArray>

#include <memory>

struct blowfish_ctx;

// Standard Blowfish (64-bit blocks, 16 rounds) with a 128-bit key, block by block (ECB). A
// primitive: padding, block chaining and text forms belong to the caller. The key schedule is
// wiped when the key changes, on clear() and in the destructor.
class Blowfish
{
public:
    static constexpr int KeySize = 16;
    static constexpr int BlockSize = 8;

    Blowfish();
    // Sets `key` at once (see setKey()).
    explicit Blowfish(const QByteArray &key);
    ~Blowfish();

    Blowfish(const Blowfish &) = delete;
    Blowfish &operator=(const Blowfish &) = delete;

    // Builds the key schedule for a 16-byte key, wiping the previous one. Keys the Blowfish
    // design calls weak are accepted: they still encrypt and decrypt correctly. Raises
    // Exception for another length.
    void setKey(const QByteArray &key);
    bool hasKey() const { return hasKey_; }
    // Wipes the key schedule; a key must be set again before the next block.
    void clear();

    // Each 8-byte block by itself. `data` must be whole blocks; a key must be set. Either
    // failure raises Exception.
    QByteArray encrypt(const QByteArray &data) const;
    QByteArray decrypt(const QByteArray &data) const;

private:
    void check(const QByteArray &data, const char *method) const;

    std::unique_ptr<blowfish_ctx> ctx_;
    bool hasKey_ = false;
};
