#include "common/uCommSecrets.h"

#include "platform/core/SecretDefaults.h"
#include "platform/core/SecretSettings.h"

namespace {

// Runs `work` with CommCrypto, or with a cipher of its own when start-up has not made one.
template <typename Work>
QString withCipher(Work work)
{
    if (CommCrypto)
        return work(*CommCrypto);
    TCommCrypto cipher;
    return work(cipher);
}

} // namespace

RCommDbCredentials FirebirdCredentials()
{
    const QString section = QLatin1String(kSecretSectionFirebird);
    RCommDbCredentials credentials;
    credentials.User =
        SecretSettings::value(section, QLatin1String(kFirebirdUserKey), QLatin1String(kFirebirdUserDefault));

    // The environment gives the password in plain text, the file as cipher text; SecretSettings
    // does not say which one answered, so the environment is asked here first.
    const QString variable = SecretSettings::environmentName(section, QLatin1String(kFirebirdPasswordKey));
    const QByteArray variableName = variable.toLocal8Bit();
    if (qEnvironmentVariableIsSet(variableName.constData())) {
        credentials.Password = qEnvironmentVariable(variableName.constData());
        return credentials;
    }
    // No cipher text can hold a line break, so this default never meets a real value.
    const QString absent = QStringLiteral("\n");
    const QString stored = SecretSettings::value(section, QLatin1String(kFirebirdPasswordKey), absent);
    if (stored == absent) {
        credentials.Password = QLatin1String(kFirebirdPasswordDefault);
        return credentials;
    }
    credentials.Password =
        withCipher([&](TCommCrypto &cipher) { return cipher.Decrypt(kFirebirdPasswordCryptoKey, stored); });
    return credentials;
}

QString EncryptFirebirdPassword(const QString &password)
{
    return withCipher([&](TCommCrypto &cipher) { return cipher.Encrypt(kFirebirdPasswordCryptoKey, password, true); });
}
