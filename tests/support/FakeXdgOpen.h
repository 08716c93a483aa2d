#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in for the desktop's "xdg-open", first on PATH for the object's life: none is
// installed here, and a real one would start a real program. It is a shell script that writes
// its arguments and its process id to files beside it and then runs `body` ("exit 3",
// "exec sleep 60"). A null body puts no script anywhere on PATH: the opener cannot be found.
class FakeXdgOpen
{
public:
    explicit FakeXdgOpen(const QString &body);
    ~FakeXdgOpen();
    FakeXdgOpen(const FakeXdgOpen &) = delete;
    FakeXdgOpen &operator=(const FakeXdgOpen &) = delete;

    // The arguments the last run got, one a line as written.
    QStringList arguments() const;
    // The last run's process id; 0 before any run.
    qint64 pid() const;

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};
