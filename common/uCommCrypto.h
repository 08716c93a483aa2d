#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class Blowfish;
class StartUp;

// The cipher's key number. The spelling of each value is part of the library's interface.
enum ECommCryptoKey : int {
    cKey0 = 0,
    cKey1 = 1,
    ckey2 = 2,
    cKey3 = 3,
    ckey4 = 4,
    ckey5 = 5,
    ckey6 = 6,
    ckey7 = 7,
    ckey8 = 8,
    ckey9 = 9,
};

inline constexpr int kCommCryptoKeyCount = 10;

// One constant set of the simple scrambler: the state's starting value and the recurrence
// state = (byte + state) * multiplier + addend (mod 65536).
struct TCommSimpleConstants
{
    std::uint16_t initial = 0;
    std::uint16_t multiplier = 0;
    std::uint16_t addend = 0;
};

// The cipher's secrets: ten 16-byte Blowfish keys and the scrambler's two constant sets. The
// key bytes are wiped when the object goes. Nothing here is ever logged or shown.
struct TCommCryptoSecrets
{
    using Key = std::array<std::uint8_t, 16>;

    std::array<Key, kCommCryptoKeyCount> keys{};
    std::array<TCommSimpleConstants, 2> simple{};

    TCommCryptoSecrets() = default;
    TCommCryptoSecrets(const TCommCryptoSecrets &) = default;
    TCommCryptoSecrets &operator=(const TCommCryptoSecrets &) = default;
    ~TCommCryptoSecrets();

    // The values of section CIPHER of the secret settings (KEY0..KEY9: 32 hexadecimal digits,
    // the key bytes in order; SIMPLE1, SIMPLE2: three 4-digit hexadecimal words separated by one
    // blank), each falling back to its compiled-in default. A malformed entry is logged at error
    // level by its name only ("Invalid secret setting CIPHER/KEY3.") and raises Exception with
    // that same text; a secret settings file that cannot be read raises its load failure.
    static TCommCryptoSecrets FromSecretSettings();

    // Parsers of the two forms; false for anything else (surrounding blanks are allowed).
    static bool ParseKey(const QString &text, Key &key);
    static bool ParseSimple(const QString &text, TCommSimpleConstants &constants);
};

// Turns texts into printable cipher texts and back, for settings values that should not be
// stored in plain (and the stored database password).
//
// This is obfuscation, not protection: Blowfish in ECB mode (equal blocks give equal cipher
// blocks), zero padding (trailing characters below code 33 are lost on the way back) and no
// integrity check (a changed or foreign text decrypts to garbage without any error). Anyone
// holding the key table reads every value.
//
// Plain bytes are the text's UTF-16 code units, low byte first, padded with zero bytes to a
// multiple of 8; each 8-byte block is encrypted by itself and the result written in Base64.
//
// Not thread-safe: the selected key is shared state. The program uses CommCrypto on the GUI
// thread only.
class TCommCrypto
{
public:
    // The key table from the secret settings (see TCommCryptoSecrets::FromSecretSettings);
    // raises as that does.
    TCommCrypto();
    // A caller's own key table (tests, tools converting between tables).
    explicit TCommCrypto(const TCommCryptoSecrets &secrets);
    ~TCommCrypto();
    TCommCrypto(const TCommCrypto &) = delete;
    TCommCrypto &operator=(const TCommCrypto &) = delete;

    // The Base64 cipher text of `sData` under `cKey`; "" for "". The Base64 text carries CR LF
    // after every 76 characters (also after a last line of exactly 76) unless `removeChunking`
    // is true, which leaves one unbroken line.
    QString Encrypt(ECommCryptoKey cKey, const QString &sData, bool removeChunking);
    // The plain text of a cipher text made under `cKey`; "" for "". Characters outside the
    // Base64 alphabet are skipped, an incomplete last block is ignored, and trailing characters
    // below code 33 are removed. Never fails: a text that is no cipher text gives garbage, or ""
    // when it holds fewer than 8 decodable bytes.
    QString Decrypt(ECommCryptoKey cKey, const QString &sData);

    // The key number whose schedule is set up now (cKey0 after construction).
    ECommCryptoKey LastKey() const { return lastKey_; }

    // The simple scrambler: each byte becomes three decimal digits ("000".."255"). A weak
    // scrambler with no caller in this program, kept for other programs of the library.
    // Decoding reads groups of three characters from the start (a last short group counts); a
    // group that is no decimal number reads as 0 and only its low 8 bits are used.
    static QString SimpleEncryptBytes(const QByteArray &bytes);
    static QByteArray SimpleEncrypt(const QByteArray &str); // single-byte characters
    static QString SimpleEncrypt(const QString &str);       // UTF-16 code units, low byte first
    static QString SimpleEncryptUTF8(const QString &str);   // the UTF-8 form
    static QByteArray SimpleDecryptBytes(const QString &str);
    static QByteArray SimpleDecrypt(const QByteArray &str);
    static QString SimpleDecrypt(const QString &str);
    static QString SimpleDecryptUTF8(const QString &str);
    // Starts from a state run over the whole input first, so there is no way back. `idx` 1
    // uses the second constant set, every other value the first.
    static QByteArray SimpleKeyEncrypt(const QByteArray &str, int idx);
    static QString SimpleKeyEncrypt(const QString &str, int idx);

    // The scrambler's constant sets for the whole process. Until set they are read from the
    // secret settings on first use (and a malformed entry raises as in FromSecretSettings).
    static void SetSimpleConstants(const std::array<TCommSimpleConstants, 2> &constants);
    // Forgets the constants set, so the next use reads the secret settings again.
    static void ResetSimpleConstants();

private:
    void SelectKey(ECommCryptoKey key);

    std::unique_ptr<Blowfish> Cipher;
    ECommCryptoKey lastKey_ = cKey0;
    TCommCryptoSecrets secrets_;
};

// The one string cipher, made seventh at start-up.
extern TCommCrypto *CommCrypto;

// Makes CommCrypto from the secret settings on the program's start-up object (freed with it at
// shutdown) and sets the scrambler's constants from the same table. Raises
// "TCommCrypto.Initialization: Cannot create TCommCrypto instance." when the secrets are
// malformed or cannot be read.
void startUpCommCrypto(StartUp &startUp);
