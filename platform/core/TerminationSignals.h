#pragma once

#include <QString>

// SIGTERM, SIGINT and SIGHUP as a request to end the program. The handler only records the
// first signal and writes one byte to a pipe; the GUI thread reads the pipe (Application) and
// ends the program in order. A further signal after the first takes the signal's default action
// at once, so a shutdown that hangs never needs SIGKILL.
//
// Libraries may put handlers of their own in place (the Firebird client does on its first
// attach); reassert() puts ours back in front.
class TerminationSignals
{
public:
    // Installs the handlers (once) and returns the pipe's read end, which turns readable when a
    // signal has come. -1 when the pipe cannot be made.
    static int install();
    static bool installed();
    // Our handlers again for every signal whose handler someone else replaced; nothing before
    // install().
    static void reassert();

    // The first signal received, 0 while none has come. Safe to call from anywhere, often.
    static int received();
    // Empties the pipe (call when it is readable).
    static void drain();
    // Waits `ms` milliseconds, less when a signal comes (or has come): work that waits between
    // tries must not hold the program up once it is asked to end. True when the whole time
    // passed with no signal.
    static bool pause(int ms);

    // "SIGTERM", "SIGINT", "SIGHUP"; "signal <n>" for any other.
    static QString name(int signal);
};
