#pragma once

#include <QString>

// The one source of every built-in secret (cipher keys, database credentials, ...). A value
// comes from, in order: the environment variable COMM_<SECTION>_<KEY> (names upper-cased A to
// Z; set, even to an empty text, it wins), the key in INI/Secrets.ini below AppPaths::baseDir()
// (file and folder names matched without regard to case; a key present with an empty value
// counts), else the caller's compiled-in default (SecretDefaults.h).
//
// The file is read once, on the first request, and kept until reload(). Values are handed to
// the caller only: this class never logs, shows or puts one into an error text.
class SecretSettings
{
public:
    // Raises the file's load failure (IoError, EncodingError: texts without values) when
    // Secrets.ini exists but cannot be read; the next call tries again.
    static QString value(const QString &section, const QString &key, const QString &defaultValue);

    // Where the file is looked for (it need not exist).
    static QString filePath();
    // The environment variable that overrides section/key.
    static QString environmentName(const QString &section, const QString &key);

    // Forgets the file read so the next request reads it again (tests, a changed base folder).
    static void reload();
};
