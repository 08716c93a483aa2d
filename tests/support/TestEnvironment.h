#pragma once

#include "platform/core/StartUp.h"
#include "tests/support/RecordingDesktopOpener.h"
#include "tests/support/RecordingDialogService.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// The program's surroundings for one test: a temporary base folder (where "LOG/" and "INI/"
// go), a program name, the program's global objects made on it as at start-up (DMT too), a
// recording dialogs service so no box ever blocks, and a recording desktop opener so no file is
// ever handed to a desktop program. Everything is undone in reverse order when
// the object goes. One environment at a time.
//
//     TestEnvironment env;
//     CommLogger->log(logInfo, "x");
//     QCOMPARE(env.todayLogLines(), ...);
//     QCOMPARE(env.dialogs().entries.size(), 0);
class ScopedDMT;

class TestEnvironment
{
public:
    // The locale source is set to `locale` for the environment's life (the display separators
    // and short date follow it), so no test depends on the machine's LANG.
    explicit TestEnvironment(const QString &programName = QStringLiteral("Kavro2012BranchViewer"),
                             const QLocale &locale = QLocale::c());
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment &) = delete;
    TestEnvironment &operator=(const TestEnvironment &) = delete;

    bool isValid() const { return dir_.isValid(); }
    // The base folder, ending in "/".
    QString baseDir() const;
    QString programName() const { return programName_; }
    // The boxes shown so far; queue answers in dialogs().answers.
    RecordingDialogService &dialogs() const { return *dialogs_; }
    // The files handed to the desktop so far; set opener().answer to make opening fail.
    RecordingDesktopOpener &opener() const { return *opener_; }
    StartUp &startUp() { return startUp_; }

    // Today's date as log file names carry it ("yyyymmdd").
    static QString today();
    // The logger's file of today with `ending` (".log", ".debug", ".dmp"), in the logger's
    // current folder under its current base name.
    QString todayLogPath(const QString &ending = QStringLiteral(".log")) const;
    // Its raw bytes (empty when there is no file).
    QByteArray readTodayLog(const QString &ending = QStringLiteral(".log")) const;
    // Its lines, each still ending in CR LF, decoded as UTF-8.
    QStringList todayLogLines(const QString &ending = QStringLiteral(".log")) const;

private:
    void tearDown();

    QTemporaryDir dir_;
    QString programName_;
    ScopedRecordingDialogs dialogs_;
    ScopedRecordingOpener opener_;
    StartUp startUp_;
    std::unique_ptr<ScopedDMT> dataModule_; // DMT, not connected
};
