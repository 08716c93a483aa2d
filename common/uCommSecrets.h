#pragma once

#include "common/uCommCrypto.h"

#include <QString>

// The database account every branch connection uses.
struct RCommDbCredentials
{
    QString User;
    QString Password;
};

// The key under which INI/Secrets.ini stores FIREBIRD/PASSWORD.
inline constexpr ECommCryptoKey kFirebirdPasswordCryptoKey = cKey3;

// The Firebird account from the secret settings, section FIREBIRD:
// - USER: the environment variable COMM_FIREBIRD_USER, else INI/Secrets.ini, else the
//   compiled-in default; always plain text.
// - PASSWORD: the environment variable COMM_FIREBIRD_PASSWORD in plain text; else the value in
//   INI/Secrets.ini, stored as the cipher text of EncryptFirebirdPassword() and decrypted here;
//   else the compiled-in default (plain).
// Decrypts with CommCrypto, or with a cipher made from the secret settings when there is none
// yet. Raises the secret settings' load failure (texts without values) when Secrets.ini cannot
// be read. The result is for the connection only: never log or show it.
RCommDbCredentials FirebirdCredentials();

// The form of `password` that FIREBIRD/PASSWORD in INI/Secrets.ini holds.
QString EncryptFirebirdPassword(const QString &password);
