/*
 * Routes exceptions raised during event handling to one handler. notify and runHandled catch
 * everything; handleCurrentException rethrows to learn the class name and message, then passes
 * them to the handler set by setExceptionHandler, or to a message box when none is set. The
 * handler and the main window live in function-local statics. On activity of the descriptor from
 * TerminationSignals, visible dialogs are rejected and the loops exit with 128 plus the signal
 * number.
 */
#include "platform/ui/Application.h"

#include "platform/core/Exception.h"
#include "platform/core/TerminationSignals.h"
#include "platform/ui/DialogService.h"

#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>

namespace {

Application::ExceptionHandler &handler()
{
    // A function-local static is created on first use, so a handler can be set before the
    // Application exists.
    static Application::ExceptionHandler h;
    return h;
}

QPointer<QWidget> &mainWindowRef()
{
    // QPointer turns null when the window is destroyed, so mainWindow never returns a dangling
    // pointer.
    static QPointer<QWidget> window;
    return window;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleCurrentException();
    }
    // After a caught exception the event counts as not handled.
    return false;
}

void Application::setExceptionHandler(ExceptionHandler h)
{
    handler() = std::move(h);
}

bool Application::runHandled(const std::function<void()> &work)
{
    try {
        if (work)
            work();
    } catch (...) {
        handleCurrentException();
        return false;
    }
    return true;
}

void Application::handleCurrentException()
{
    QString className = QStringLiteral("Exception");
    QString message;
    try {
        // Rethrowing is how the type of the current exception is learned; called outside a catch
        // block, std::terminate runs.
        throw;
    } catch (const Exception &e) {
        className = e.className();
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown exception.");
    }
    if (handler())
        handler()(className, message);
    else
        DialogService::instance().messageBox(applicationName(), message);
}

QWidget *Application::mainWindow()
{
    return mainWindowRef().data();
}

void Application::setMainWindow(QWidget *window)
{
    mainWindowRef() = window;
}

void Application::quitOnTerminationSignals()
{
    const int fd = TerminationSignals::install();
    // A negative descriptor means the signals are not watched, so nothing is connected.
    if (fd < 0)
        return;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { quitOnSignal(); });
}

int Application::terminationSignal()
{
    return TerminationSignals::received();
}

void Application::quitOnSignal()
{
    TerminationSignals::drain();
    // Each modal dialog's own loop ends with it; exit() then ends the loops still running, the
    // main one last. main() takes the exit status from terminationSignal().
    for (QWidget *window : topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
            dialog->reject();
    }
    // For SIGTERM, signal 15, the exit status is 143.
    exit(128 + terminationSignal());
}
