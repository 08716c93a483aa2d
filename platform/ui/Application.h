#pragma once

#include <QApplication>
#include <QWidget>
#include <functional>

class Exception;

// The application object. An exception that escapes an event handler is handed to the
// exception handler (the program shows it through the logger) and the event loop goes on:
// a failing click must never end the program.
class Application : public QApplication
{
public:
    using ExceptionHandler = std::function<void(const QString &className, const QString &message)>;

    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // What to do with an escaped exception; the default shows the message in a plain box.
    static void setExceptionHandler(ExceptionHandler handler);
    // Runs the handler for the exception being handled (call from a catch block).
    static void handleCurrentException();
    // Runs `work` (none is fine) for an event handler of ours: what it raises is shown here, so it
    // never unwinds through Qt's frames. False when it raised.
    static bool runHandled(const std::function<void()> &work);

    // The program's main window: parent of its boxes, reference for dialog positions.
    static QWidget *mainWindow();
    static void setMainWindow(QWidget *window);

    // Ends the program on SIGTERM, SIGINT and SIGHUP: the open dialogs close and every event loop
    // ends, as when the main window is closed, so main() goes on with its shutdown. A second
    // signal while quitting ends the process at once.
    void quitOnTerminationSignals();
    // The signal that asked the program to end, 0 while none has. Long work on the GUI thread
    // checks it between steps: the event loop serves the request only once the work returns.
    static int terminationSignal();

private:
    void quitOnSignal();
};
