#pragma once

#include <QString>

// A small tmpfs mounted for one test (mounting needs root; mounted() says whether it worked).
// unmount() takes it away and answers empty, or the failure naming the mount point, for the
// test to report. One still mounted when this goes (a test that stopped early) is taken away
// too, lazily when it is busy, and reported as a test failure: no run leaves a mount behind.
class ScopedTmpfs
{
public:
    // Makes the folder `mountPoint` when missing and mounts a tmpfs of `kib` KiB there.
    ScopedTmpfs(QString mountPoint, qint64 kib);
    ~ScopedTmpfs();
    ScopedTmpfs(const ScopedTmpfs &) = delete;
    ScopedTmpfs &operator=(const ScopedTmpfs &) = delete;

    bool mounted() const { return mounted_; }
    const QString &path() const { return mountPoint_; }
    // Fills the filesystem with a file until less than `bytes` are free (tmpfs hands out whole
    // pages, so any write needing one more then fails with ENOSPC).
    void fillUpTo(qint64 bytes) const;
    QString unmount();

private:
    QString mountPoint_;
    bool mounted_ = false;
};
