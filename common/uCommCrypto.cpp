/*
 * Implements the string cipher and the simple byte scrambler declared with it. Encrypt and Decrypt
 * turn text into UTF-16LE bytes, run them block by block through the Blowfish object under one of
 * the ten keys in secrets_, and wrap the result in Base64 lines. SelectKey keeps lastKey_ in step
 * with the schedule loaded into Cipher, so every Encrypt and Decrypt call passes through it before
 * touching Cipher. The static scrambler functions share one process-wide pair of constant sets,
 * guarded by a mutex and read from the secret settings on first use unless SetSimpleConstants
 * filled them first. Key bytes copied out of the table are wiped with explicit_bzero once they
 * have been handed on.
 */
#include "common/uCommCrypto.h"

#include "common/uCommLogger.h"
#include "common/uCommString.h"
#include "platform/core/Base64Lines.h"
#include "platform/core/Blowfish.h"
#include "platform/core/Exception.h"
#include "platform/core/NumberParse.h"
#include "platform/core/SecretDefaults.h"
#include "platform/core/SecretSettings.h"
#include "platform/core/StartUp.h"
#include "platform/core/Strings.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

#include <string.h>

// Set by startUpCommCrypto through StartUp::create; null until that has run.
TCommCrypto *CommCrypto = nullptr;

namespace {

// Used by Encrypt to strip the CR LF breaks when removeChunking is set; every Base64 character,
// padding '=' included, stays.
constexpr TSysCharSet kBase64Chars("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=");

// Reads exactly four hex digits from `from`; callers have already checked the length, so text[i]
// stays in range. Example: "1A2F" gives 1*4096 + 10*256 + 2*16 + 15 = 6703. On a bad digit `word`
// is left unchanged.
bool parseHexWord(const QString &text, qsizetype from, std::uint16_t &word)
{
    unsigned value = 0;
    for (qsizetype i = from; i < from + 4; ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0)
            return false;
        value = value * 16 + unsigned(d);
    }
    word = std::uint16_t(value);
    return true;
}

// Logs the name (never the value) of a bad secret and fails with the same text.
[[noreturn]] void invalidSecret(const char *key)
{
    const QString text =
        QStringLiteral("Invalid secret setting %1/%2.").arg(QLatin1String(kSecretSectionCipher), QLatin1String(key));
    // The failure below matters more than a log file that cannot be written.
    if (CommLogger)
        CommLogger->logWithoutRaising(logError, text);
    throw Exception(text);
}

// Reads one CIPHER entry, or its compiled-in default when absent. A load failure is logged by its
// message only and rethrown unchanged, so FromSecretSettings fails with it.
QString cipherSecret(const char *key, const char *defaultValue)
{
    try {
        return SecretSettings::value(QLatin1String(kSecretSectionCipher), QLatin1String(key),
                                     QLatin1String(defaultValue));
    } catch (const Exception &e) {
        // The load failure names the file, never a value.
        if (CommLogger)
            CommLogger->logWithoutRaising(logError, QStringLiteral("Cannot read the secret settings: ") + e.message());
        throw;
    }
}

// Each UTF-16 code unit becomes two bytes, low byte first: "A" gives 0x41 0x00. A surrogate pair
// goes out as its two units, so no character is lost.
QByteArray utf16LE(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// An odd trailing byte is dropped by the integer division; Decrypt appends one zero byte
// beforehand so that an odd last unit still completes.
QString fromUtf16LE(const QByteArray &bytes)
{
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
        text[i] = QChar(char16_t((hi << 8) | lo));
    }
    return text;
}

// ---- the simple scrambler ----

QMutex &simpleMutex()
{
    // A function-local static, so the mutex exists before any caller can reach it.
    static QMutex mutex;
    return mutex;
}

std::optional<std::array<TCommSimpleConstants, 2>> &simpleOverride()
{
    // Empty until SetSimpleConstants or the first simpleConstants call fills it;
    // ResetSimpleConstants empties it again.
    static std::optional<std::array<TCommSimpleConstants, 2>> constants;
    return constants;
}

// Loads both sets lazily under the lock, so concurrent first uses read the settings only once. If
// the load raises, the optional stays empty and the next call tries again. Set 1 is used only when
// `set` is 1; any other value, negatives included, picks set 0.
TCommSimpleConstants simpleConstants(int set)
{
    const QMutexLocker lock(&simpleMutex());
    if (!simpleOverride())
        simpleOverride() = TCommCryptoSecrets::FromSecretSettings().simple;
    return (*simpleOverride())[set == 1 ? 1 : 0];
}

// Example with made-up constants: byte 3, state 10, multiplier 2, addend 1 give (3 + 10) * 2 + 1 =
// 27. The uint16 cast wraps larger results modulo 65536.
void advance(std::uint16_t &state, std::uint8_t byte, const TCommSimpleConstants &c)
{
    state = std::uint16_t((unsigned(byte) + state) * c.multiplier + c.addend);
}

// Encodes from `state`, which the keyed variant has already run over the input.
QByteArray scramble(const QByteArray &bytes, std::uint16_t state, const TCommSimpleConstants &c)
{
    // Each output byte is the input XOR the state's high byte, and the state then advances on the
    // output byte. A decoder can therefore rebuild the same state sequence from the cipher bytes
    // alone.
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto encoded = std::uint8_t(static_cast<unsigned char>(bytes[i]) ^ (state >> 8));
        out[i] = char(encoded);
        advance(state, encoded, c);
    }
    return out;
}

// Mirrors scramble from c.initial by feeding the encoded byte, not the decoded one, into advance.
// It cannot undo keyScramble, whose starting state depends on the plain bytes.
QByteArray unscramble(const QByteArray &bytes, const TCommSimpleConstants &c)
{
    std::uint16_t state = c.initial;
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto encoded = static_cast<std::uint8_t>(bytes[i]);
        out[i] = char(encoded ^ (state >> 8));
        advance(state, encoded, c);
    }
    return out;
}

// Three zero-padded decimal digits per byte: byte 7 becomes "007" and byte 255 becomes "255", so
// the text is always three times the byte count.
QString toDigits(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char b : bytes)
        text += QStringLiteral("%1").arg(unsigned(static_cast<unsigned char>(b)), 3, 10, QChar(u'0'));
    return text;
}

// A short last group such as "12" still yields a byte, and a group strToInt32 rejects reads as 0.
// Only the low 8 bits are kept, so "300" gives 44.
QByteArray fromDigits(const QString &text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 2) / 3);
    for (qsizetype pos = 0; pos < text.size(); pos += 3) {
        std::int32_t value = 0;
        if (!strToInt32(text.mid(pos, 3), value))
            value = 0;
        bytes.append(char(value & 0xFF));
    }
    return bytes;
}

// Runs the state over every plain byte before scrambling from it, so the result depends on the
// whole input; unscramble always starts from c.initial, so nothing decodes this. Empty input
// returns before any constants are loaded.
QByteArray keyScramble(const QByteArray &bytes, int idx)
{
    if (bytes.isEmpty())
        return QByteArray();
    const TCommSimpleConstants c = simpleConstants(idx);
    std::uint16_t state = c.initial;
    for (const char b : bytes)
        advance(state, static_cast<std::uint8_t>(b), c);
    return scramble(bytes, state, c);
}

// Starts from c.initial, the same state unscramble starts from, so plainUnscramble reverses it.
// Empty input returns without loading constants.
QByteArray plainScramble(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QByteArray();
    const TCommSimpleConstants c = simpleConstants(0);
    return scramble(bytes, c.initial, c);
}

QByteArray plainUnscramble(const QString &digits)
{
    if (digits.isEmpty())
        return QByteArray();
    return unscramble(fromDigits(digits), simpleConstants(0));
}

} // namespace

// ---- secrets ----

TCommCryptoSecrets::~TCommCryptoSecrets()
{
    // Only the key table is wiped; the scrambler constants stay in memory.
    explicit_bzero(keys.data(), sizeof(keys));
}

bool TCommCryptoSecrets::ParseKey(const QString &text, Key &key)
{
    // Needs exactly twice the key size in hex digits (32) after trimming. `key` is left unchanged
    // on any failure, and the local copy is wiped on both paths.
    const QString t = trimText(text);
    if (t.size() != 2 * qsizetype(key.size()))
        return false;
    Key parsed{};
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const int hi = hexDigit(t[qsizetype(2 * i)]);
        const int lo = hexDigit(t[qsizetype(2 * i + 1)]);
        if (hi < 0 || lo < 0) {
            explicit_bzero(parsed.data(), parsed.size());
            return false;
        }
        // Two digits make one byte: "A7" gives 10 * 16 + 7 = 167.
        parsed[i] = std::uint8_t(hi * 16 + lo);
    }
    key = parsed;
    explicit_bzero(parsed.data(), parsed.size());
    return true;
}

bool TCommCryptoSecrets::ParseSimple(const QString &text, TCommSimpleConstants &constants)
{
    const QString t = trimText(text);
    // Three four-digit words with single blanks at positions 4 and 9, 14 characters in all: "0001
    // 0002 0003" gives initial 1, multiplier 2, addend 3.
    if (t.size() != 14 || t[4] != u' ' || t[9] != u' ')
        return false;
    TCommSimpleConstants parsed;
    if (!parseHexWord(t, 0, parsed.initial) || !parseHexWord(t, 5, parsed.multiplier)
        || !parseHexWord(t, 10, parsed.addend))
        return false;
    constants = parsed;
    return true;
}

TCommCryptoSecrets TCommCryptoSecrets::FromSecretSettings()
{
    // Stops at the first malformed entry by raising through invalidSecret; `secrets` is then
    // destroyed and its partly filled key table wiped.
    TCommCryptoSecrets secrets;
    for (int i = 0; i < kCommCryptoKeyCount; ++i) {
        if (!ParseKey(cipherSecret(kCipherKeyNames[i], kCipherKeyDefaults[i]), secrets.keys[std::size_t(i)]))
            invalidSecret(kCipherKeyNames[i]);
    }
    for (std::size_t i = 0; i < secrets.simple.size(); ++i) {
        if (!ParseSimple(cipherSecret(kSimpleKeyNames[i], kSimpleKeyDefaults[i]), secrets.simple[i]))
            invalidSecret(kSimpleKeyNames[i]);
    }
    return secrets;
}

// ---- the cipher ----

TCommCrypto::TCommCrypto() : TCommCrypto(TCommCryptoSecrets::FromSecretSettings()) {}

// Loads key 0's schedule at once so that lastKey_ matches what Cipher holds; SelectKey relies on
// that match when it skips work. The temporary QByteArray is wiped after setKey.
TCommCrypto::TCommCrypto(const TCommCryptoSecrets &secrets) : Cipher(std::make_unique<Blowfish>()), secrets_(secrets)
{
    lastKey_ = cKey0;
    QByteArray key(reinterpret_cast<const char *>(secrets_.keys[0].data()), qsizetype(secrets_.keys[0].size()));
    Cipher->setKey(key);
    explicit_bzero(key.data(), size_t(key.size()));
}

// Blowfish's own destructor wipes the key schedule; secrets_ wipes the key table.
TCommCrypto::~TCommCrypto() = default;

void TCommCrypto::SelectKey(ECommCryptoKey key)
{
    // The range check runs before Cipher or lastKey_ changes; ECommCryptoKey is a plain int enum,
    // so a cast can carry any number.
    if (key < 0 || key >= kCommCryptoKeyCount)
        throw Exception(QStringLiteral("TCommCrypto.SelectKey(): Invalid key number %1").arg(int(key)));
    // ECB keeps no chaining state, so the same key needs no work at all.
    if (key == lastKey_)
        return;
    const auto &bytes = secrets_.keys[std::size_t(key)];
    QByteArray copy(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    Cipher->setKey(copy); // wipes the previous schedule first
    explicit_bzero(copy.data(), size_t(copy.size()));
    lastKey_ = key;
}

QString TCommCrypto::Encrypt(ECommCryptoKey cKey, const QString &sData, bool removeChunking)
{
    if (sData.isEmpty())
        return QString();
    // Zero bytes pad the UTF-16LE bytes to whole blocks: "abc" is 6 bytes, so 2 zeros make one
    // 8-byte block. Decrypt trims those zeros later, along with any real trailing character below
    // code 33.
    QByteArray plain = utf16LE(sData);
    SelectKey(cKey);
    const qsizetype rest = plain.size() % Blowfish::BlockSize;
    if (rest != 0)
        plain.append(QByteArray(Blowfish::BlockSize - rest, '\0'));
    // Base64 output is ASCII, so fromLatin1 converts it exactly.
    const QString text = QString::fromLatin1(toBase64Lines(Cipher->encrypt(plain)));
    return removeChunking ? KeepCharsInSet(text, kBase64Chars) : text;
}

QString TCommCrypto::Decrypt(ECommCryptoKey cKey, const QString &sData)
{
    if (sData.isEmpty())
        return QString();
    SelectKey(cKey);
    // Characters beyond Latin-1 become "?", which the decoder skips like every other character
    // outside the alphabet.
    const QByteArray decoded = fromBase64Lenient(sData.toLatin1());
    // Rounds down to whole blocks: 13 decoded bytes give 8, and the 5 left over are not decrypted.
    const qsizetype whole = decoded.size() / Blowfish::BlockSize * Blowfish::BlockSize;
    QByteArray plain = Cipher->decrypt(decoded.left(whole));
    // An incomplete last block reads as zeros; one more zero byte completes an odd last unit.
    plain.append(QByteArray(decoded.size() - whole + 1, '\0'));
    // Example: 13 decoded bytes give 8 decrypted bytes plus 6 zeros, 14 bytes or 7 units. For 16
    // decoded bytes, 17 bytes result, and fromUtf16LE's division drops the spare one.
    QString text = fromUtf16LE(plain);
    qsizetype end = text.size();
    // Removes the padding zeros, and with them any trailing blank, tab or control character the
    // plain text really ended with, so "ab " comes back as "ab".
    while (end > 0 && text[end - 1].unicode() < 33)
        --end;
    text.truncate(end);
    return text;
}

// ---- the simple scrambler ----

QString TCommCrypto::SimpleEncryptBytes(const QByteArray &bytes)
{
    return toDigits(plainScramble(bytes));
}

QByteArray TCommCrypto::SimpleEncrypt(const QByteArray &str)
{
    // toDigits yields only the characters 0 to 9, so toLatin1 loses nothing.
    return toDigits(plainScramble(str)).toLatin1();
}

QString TCommCrypto::SimpleEncrypt(const QString &str)
{
    return toDigits(plainScramble(utf16LE(str)));
}

QString TCommCrypto::SimpleEncryptUTF8(const QString &str)
{
    return toDigits(plainScramble(str.toUtf8()));
}

QByteArray TCommCrypto::SimpleDecryptBytes(const QString &str)
{
    return plainUnscramble(str);
}

QByteArray TCommCrypto::SimpleDecrypt(const QByteArray &str)
{
    // fromLatin1 maps each byte to one character, so a digit text passes through unchanged.
    return plainUnscramble(QString::fromLatin1(str));
}

QString TCommCrypto::SimpleDecrypt(const QString &str)
{
    // An odd number of decoded bytes leaves the last byte out of the result.
    return fromUtf16LE(plainUnscramble(str));
}

QString TCommCrypto::SimpleDecryptUTF8(const QString &str)
{
    // Bytes that are not valid UTF-8 are converted as QString::fromUtf8 does, without any error.
    return QString::fromUtf8(plainUnscramble(str));
}

QByteArray TCommCrypto::SimpleKeyEncrypt(const QByteArray &str, int idx)
{
    return toDigits(keyScramble(str, idx)).toLatin1();
}

QString TCommCrypto::SimpleKeyEncrypt(const QString &str, int idx)
{
    return toDigits(keyScramble(utf16LE(str), idx));
}

void TCommCrypto::SetSimpleConstants(const std::array<TCommSimpleConstants, 2> &constants)
{
    const QMutexLocker lock(&simpleMutex());
    // Takes the same lock as simpleConstants, so no settings load happens for the scrambler after
    // this.
    simpleOverride() = constants;
}

void TCommCrypto::ResetSimpleConstants()
{
    const QMutexLocker lock(&simpleMutex());
    simpleOverride().reset();
}

void startUpCommCrypto(StartUp &startUp)
{
    // Runs after CommCrypto is freed, so the next start reads the secrets afresh.
    startUp.atShutDown([] { TCommCrypto::ResetSimpleConstants(); });
    startUp.create(CommCrypto, QStringLiteral("TCommCrypto.Initialization: Cannot create TCommCrypto instance."), [] {
        // One read of the secret table feeds both the scrambler and the cipher, so the two never
        // come from different reads of the settings.
        const TCommCryptoSecrets secrets = TCommCryptoSecrets::FromSecretSettings();
        TCommCrypto::SetSimpleConstants(secrets.simple);
        return new TCommCrypto(secrets);
    });
}
