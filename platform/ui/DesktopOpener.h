#pragma once

#include <QString>
#include <memory>

// Hands a file to the desktop's program for its type (a spreadsheet to the spreadsheet
// program). The program's opener asks Qt's desktop services and never builds a command line;
// tests install a recording one, so nothing is launched.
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
