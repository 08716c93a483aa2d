#pragma once

#include <QApplication>
#include <QWidget>
#include <functional>
#include <utility>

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
    // Connects `signal` of `sender` to `handler` as QObject::connect does (gone with `context`),
    // with every call run through runHandled: Qt's signal code must never be unwound by an
    // exception, and the slots after this one still run. Every event handler of a form is
    // connected this way. `handler` is a lambda (or function object) with one const, non-template
    // call operator that is not noexcept, taking none or the signal's leading arguments; a
    // mutable, generic or noexcept lambda or a plain function pointer does not compile.
    template <typename Sender, typename Signal, typename Handler>
    static QMetaObject::Connection connectHandled(const Sender *sender, Signal signal, const QObject *context,
                                                  Handler handler);
    // The same for a non-const method of `receiver`'s own class (not one it inherits) that takes
    // no arguments and returns void (the more specialised overload).
    template <typename Sender, typename Signal, typename Receiver>
    static QMetaObject::Connection connectHandled(const Sender *sender, Signal signal, Receiver *receiver,
                                                  void (Receiver::*method)());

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

namespace ApplicationDetail {

// A slot with the parameters of `Handler`'s call operator, so that QObject::connect drops the
// signal's arguments the handler does not take, as it does for the handler itself.
template <typename Handler, typename Call = decltype(&Handler::operator())>
struct HandledSlot;

template <typename Handler, typename Class, typename Result, typename... Args>
struct HandledSlot<Handler, Result (Class::*)(Args...) const>
{
    Handler handler;

    void operator()(Args... args) const
    {
        Application::runHandled([&] { handler(args...); });
    }
};

} // namespace ApplicationDetail

template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection Application::connectHandled(const Sender *sender, Signal signal, const QObject *context,
                                                    Handler handler)
{
    return QObject::connect(sender, signal, context, ApplicationDetail::HandledSlot<Handler>{std::move(handler)});
}

template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection Application::connectHandled(const Sender *sender, Signal signal, Receiver *receiver,
                                                    void (Receiver::*method)())
{
    return connectHandled(sender, signal, receiver, [receiver, method] { (receiver->*method)(); });
}
