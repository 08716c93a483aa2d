/*
 * Looks up the test folders in the environment and falls back to the defaults built in as
 * KV_SOURCE_DIR_DEFAULT and KV_BINARY_DIR_DEFAULT.
 */
#include "tests/support/TestPaths.h"

#include <QDir>

namespace {

QString envDir(const char *name, const char *fallback)
{
    const QString dir = qEnvironmentVariable(name);
    // An empty variable counts as unset.
    return dir.isEmpty() ? QString::fromUtf8(fallback) : dir;
}

} // namespace

QString sourceDir()
{
    return envDir("KV_SOURCE_DIR", KV_SOURCE_DIR_DEFAULT);
}

QString binaryDir()
{
    return envDir("KV_BINARY_DIR", KV_BINARY_DIR_DEFAULT);
}

QString fixturePath(const QString &relative)
{
    return QDir(sourceDir()).filePath(QStringLiteral("tests/fixtures/") + relative);
}
