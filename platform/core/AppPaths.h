#pragma once

#include <QString>

// Where the program's files live. Settings ("INI/") and logs ("LOG/") sit beside the
// executable; tests and the demo point the base folder elsewhere.
class AppPaths
{
public:
    // The folder the program's files hang off, with a trailing "/".
    static QString baseDir();
    // Overrides the base folder (tests, the demo); an empty text returns to the executable's.
    static void setBaseDir(const QString &dir);

    // The executable's file name without its extension ("Kavro2012BranchViewer").
    static QString programName();
    static void setProgramName(const QString &name);

    // `relative` below `base`, each existing part matched without regard to A-Z case
    // ("Ini/config.INI" finds "INI/Config.ini"); parts that do not exist are kept as given.
    static QString findPath(const QString &base, const QString &relative);

    // Creates one folder level (the parent must exist); true when it exists afterwards.
    static bool createFolder(const QString &path);

    // Appends "/" when missing.
    static QString withSlash(const QString &dir);
};
