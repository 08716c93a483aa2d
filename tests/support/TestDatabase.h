#pragma once

#include <QString>
#include <QTemporaryDir>

// Firebird database files for tests, made with isql-fb without a host (embedded: no server, no
// password). The calling process needs a FIREBIRD_LOCK folder of its own (ctest sets one).
//
//     TestDatabase db;                       // a temporary folder, removed with the object
//     const QString path = db.create(QStringLiteral("branch.fdb"), fixturePath("branch.sql"));
//     QVERIFY2(!path.isEmpty(), qPrintable(db.lastError()));
class TestDatabase
{
public:
    TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString folder() const { return dir_.path(); }

    // Creates <folder>/<fileName> with default character set UTF8, then runs schemaFile into it
    // (none when empty). Returns the file's absolute path, or "" with lastError() set.
    QString create(const QString &fileName, const QString &schemaFile = QString());
    const QString &lastError() const { return error_; }

    // The same on any path: create `path` and run `schemaFile`. False with `error` set.
    static bool createFile(const QString &path, const QString &schemaFile, QString *error = nullptr);
    // Runs an SQL script text (statements ending in ";") into an existing file, stopping at the
    // first error. False with isql's output in `error`.
    static bool runScript(const QString &path, const QString &script, QString *error = nullptr);
    // Runs a script file, likewise.
    static bool runScriptFile(const QString &path, const QString &scriptFile, QString *error = nullptr);

private:
    QTemporaryDir dir_;
    QString error_;
};
