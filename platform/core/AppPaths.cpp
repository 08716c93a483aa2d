/*
 * Works out where the program's files live and what the program is called, taking both from the
 * running executable unless a process-wide override has been set. The overrides sit in
 * function-local statics that the getters and setters share, so a setter changes every later call.
 * findPath builds a path below a base one part at a time, taking an existing entry whose name
 * differs only in A-Z case. createFolder makes a single folder level.
 */
#include "platform/core/AppPaths.h"

#include "platform/core/Strings.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString &baseOverride()
{
    static QString dir;
    return dir;
}

QString &nameOverride()
{
    static QString name;
    return name;
}

QString executablePath()
{
    // Qt gives an empty text when the link cannot be resolved.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

QString AppPaths::withSlash(const QString &dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString AppPaths::baseDir()
{
    if (!baseOverride().isEmpty())
        return baseOverride();
    return withSlash(QFileInfo(executablePath()).absolutePath());
}

void AppPaths::setBaseDir(const QString &dir)
{
    // The override is stored absolute and with a trailing slash, the same shape baseDir() gives
    // for the executable's folder.
    baseOverride() = dir.isEmpty() ? QString() : withSlash(QDir(dir).absolutePath());
}

QString AppPaths::programName()
{
    if (!nameOverride().isEmpty())
        return nameOverride();
    const QString file = QFileInfo(executablePath()).fileName();
    const qsizetype dot = file.lastIndexOf(u'.');
    // A leading dot alone is not an extension: ".viewer" stays whole, while "app.bin" gives "app".
    return dot > 0 ? file.left(dot) : file;
}

void AppPaths::setProgramName(const QString &name)
{
    nameOverride() = name;
}

QString AppPaths::findPath(const QString &base, const QString &relative)
{
    QString path = base;
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QString match = part;
        const QDir dir(path);
        // The exact name is tried first. Only when it is missing is the folder listed, and the
        // first entry that matches in listing order is used.
        if (!QFileInfo::exists(dir.filePath(part))) {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            for (const QString &entry : entries) {
                if (sameTextAZ(entry, part)) {
                    match = entry;
                    break;
                }
            }
        }
        path = dir.filePath(match);
    }
    return path;
}

bool AppPaths::createFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    // mkdir fails when the parent is missing, and the isDir check confirms the result.
    return QDir().mkdir(path) && QFileInfo(path).isDir();
}
