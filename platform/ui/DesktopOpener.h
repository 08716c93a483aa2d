#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Hands a file to the desktop's program for its type (a spreadsheet to the spreadsheet
// program). The program's opener asks Qt's desktop services and never builds a command line;
// tests install a RecordingDesktopOpener (through ScopedRecordingOpener), so nothing is
// launched.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;

    // True when a program took the file.
    virtual bool openFile(const QString &path) = 0;

    static DesktopOpener &instance();
    // Installs an opener and returns the one it replaces.
    static std::unique_ptr<DesktopOpener> install(std::unique_ptr<DesktopOpener> opener);
};

// QDesktopServices::openUrl on the file's URL.
class QtDesktopOpener : public DesktopOpener
{
public:
    bool openFile(const QString &path) override;
};

// Records every path and answers `answer`.
class RecordingDesktopOpener : public DesktopOpener
{
public:
    bool openFile(const QString &path) override;

    QStringList opened;
    bool answer = true;
};

// Installs a recording opener for a scope and puts the previous one back afterwards.
class ScopedRecordingOpener
{
public:
    ScopedRecordingOpener();
    ~ScopedRecordingOpener();
    ScopedRecordingOpener(const ScopedRecordingOpener &) = delete;
    ScopedRecordingOpener &operator=(const ScopedRecordingOpener &) = delete;
    RecordingDesktopOpener &operator*() const { return *recorder_; }
    RecordingDesktopOpener *operator->() const { return recorder_; }

private:
    RecordingDesktopOpener *recorder_;
    std::unique_ptr<DesktopOpener> previous_;
};
