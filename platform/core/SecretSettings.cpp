/*
 * Resolves a secret from the environment first, then from a Secrets.ini document that is loaded on
 * first use. That document is shared by all threads behind one mutex. reload() drops the document
 * so the next file lookup reads the file again.
 */
#include "platform/core/SecretSettings.h"

#include "platform/core/AppPaths.h"
#include "platform/core/IniDocument.h"
#include "platform/core/Strings.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace {

struct SecretStore
{
    QMutex mutex;
    std::optional<IniDocument> document;
};

SecretStore &store()
{
    // A function-local static is built once, and that is thread-safe in C++11 and later.
    static SecretStore instance;
    return instance;
}

} // namespace

QString SecretSettings::filePath()
{
    return AppPaths::findPath(AppPaths::baseDir(), QStringLiteral("INI/Secrets.ini"));
}

QString SecretSettings::environmentName(const QString &section, const QString &key)
{
    return QStringLiteral("COMM_") + upperCaseAZ(section) + u'_' + upperCaseAZ(key);
}

QString SecretSettings::value(const QString &section, const QString &key, const QString &defaultValue)
{
    const QString variable = environmentName(section, key);
    // The environment is checked before taking the lock, so an override never needs the file to be
    // loaded.
    if (qEnvironmentVariableIsSet(variable.toLocal8Bit().constData()))
        return qEnvironmentVariable(variable.toLocal8Bit().constData());

    SecretStore &s = store();
    const QMutexLocker lock(&s.mutex);
    if (!s.document) {
        IniDocument document;
        document.load(filePath(), IniDocument::Encoding::Utf8);
        // The document is stored only after load() returns; if load throws, the store stays empty
        // and the next call tries again.
        s.document = std::move(document);
    }
    return s.document->value(section, key, defaultValue);
}

void SecretSettings::reload()
{
    SecretStore &s = store();
    const QMutexLocker lock(&s.mutex);
    s.document.reset();
}
