#pragma once

#include <QString>
#include <memory>

// Hands a file to the desktop's program for its type (a spreadsheet to the spreadsheet
// program). The program's opener runs xdg-open and never builds a command line; tests install
// a recording one, so nothing is launched.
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

// Runs the desktop's opener program ("xdg-open", found on PATH) with the file's absolute path as
// its one argument, in a session of its own with our ignored signals back at their defaults.
// The opener hands the file on and ends: an exit status other than 0 within `waitMs`, or an
// opener that cannot be started, means nothing took the file. An opener still running after the
// wait runs the program itself (xdg-open does on some desktops) and counts as taken; it is
// reaped when it ends and is never stopped by this program, not even when this program ends.
class XdgDesktopOpener : public DesktopOpener
{
public:
    static constexpr int kWaitMs = 2000;

    explicit XdgDesktopOpener(int waitMs = kWaitMs) : waitMs_(waitMs) {}
    bool openFile(const QString &path) override;

private:
    int waitMs_;
};
