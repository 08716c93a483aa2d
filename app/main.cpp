#include "app/AppStartUp.h"
#include "app/uDMTemp.h"
#include "app/ufKavro2012BranchViewerMain.h"
#include "common/uCommLogger.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Exception.h"
#include "platform/core/StartUp.h"
#include "platform/core/TerminationSignals.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogService.h"

#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// Tests and the demo keep their settings and logs away from the executable's folder.
void useHomeFromEnvironment()
{
    const QString home = qEnvironmentVariable("BRANCHVIEWER_HOME");
    if (!home.isEmpty())
        AppPaths::setBaseDir(home);
}

// A screen someone looks at: the offscreen platform has nobody to close the box.
bool displayAvailable()
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        return false;
    return !qEnvironmentVariable("DISPLAY").isEmpty() || !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

// The program does not start: say why on stderr, and in a box when there is a screen for one.
void reportStartUpFailure(int &argc, char **argv, const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (!displayAvailable())
        return;
    Application app(argc, argv);
    DialogService::instance().messageBox(AppPaths::programName(), text);
}

} // namespace

int main(int argc, char **argv)
{
    // Past a file-size limit a write fails with EFBIG and the writer reports it, instead of the
    // program being killed with a half-written file.
    std::signal(SIGXFSZ, SIG_IGN);
    useHomeFromEnvironment();

    StartUp startUp;
    try {
        appStartUp(startUp);
    } catch (const Exception &e) {
        startUp.shutDown();
        reportStartUpFailure(argc, argv, e.message());
        return 1;
    }

    Application app(argc, argv);
    // Before any database client is loaded: SIGTERM, SIGINT and SIGHUP end the program in order.
    app.quitOnTerminationSignals();
    // An exception escaping an event handler is shown and the program goes on.
    installExceptionHandler();

    // The data module lives from here to the end of the run, after the globals are gone.
    std::unique_ptr<ScopedDMT> dataModule;
    try {
        dataModule = std::make_unique<ScopedDMT>();
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        if (displayAvailable())
            DialogService::instance().messageBox(AppPaths::programName(), e.message());
        Application::setExceptionHandler(nullptr);
        startUp.shutDown();
        return 1;
    }

    int result = 0;
    {
        // A top-level window of its own, so the task-bar button belongs to the main form.
        TfKavro2012BranchViewerMain mainForm;
        Application::setMainWindow(&mainForm);
        mainForm.show();
        result = app.exec();
        Application::setMainWindow(nullptr);
    }

    // Ended by a signal: said in the log, and the branch link closed while the logger runs. Nothing
    // here may raise (there is no barrier left to catch it): a line the log cannot take goes to
    // stderr, and the status stays 128 + the signal.
    if (const int signal = Application::terminationSignal()) {
        result = 128 + signal;
        CommLogger->logWithoutRaising(logInfo, QStringLiteral("Ending on %1.").arg(TerminationSignals::name(signal)));
        DMT->Disconnect();
    }

    // The windows go first (they may still log on their way out), then the globals in reverse
    // order of creation while Qt still runs; the application object goes last.
    Application::setExceptionHandler(nullptr);
    startUp.shutDown();
    return result;
}
