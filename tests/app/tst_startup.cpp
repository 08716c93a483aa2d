#include "app/AppStartUp.h"
#include "common/uCommComponent.h"
#include "common/uCommLogger.h"
#include "common/uCommMessages.h"
#include "common/uCommNumberScale.h"
#include "common/uCommObjectSlots.h"
#include "common/uCommRegionalSettings.h"
#include "platform/core/AppPaths.h"
#include "platform/core/StartUp.h"
#include "platform/ui/Application.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Small stand-ins for globals, recording when they are made and freed.
QStringList events;

struct Global
{
    explicit Global(QString globalName) : name(std::move(globalName)) { events.append("make " + name); }
    ~Global() { events.append("free " + name); }
    QString name;
};

Global *First = nullptr;
Global *Second = nullptr;
Global *Third = nullptr;

// Which of the globals are set at a moment of the shutdown.
void recordGlobals(const QString &moment)
{
    const auto state = [](const void *global) { return global ? QStringLiteral("set") : QStringLiteral("null"); };
    events.append(moment
                  + QStringLiteral(": logger %1, catalogue %2, number scale %3, regional settings %4, controls %5")
                        .arg(state(CommLogger), state(CommMsg), state(CommNumberScale), state(CommRegionalSettings),
                             state(CommComponent)));
}

// Frees itself through the logger, to show the logger outlives the slot table.
struct LogsWhenFreed
{
    ~LogsWhenFreed()
    {
        if (CommLogger)
            CommLogger->log(QStringLiteral("slot object freed"));
    }
};

// Records the globals when the slot table frees it: the globals made after the slots are gone
// by then, the ones made before still run, and the regional settings outlive them all.
struct SeesGlobalsWhenFreed
{
    ~SeesGlobalsWhenFreed() { recordGlobals(QStringLiteral("slots")); }
};

// An event handler that fails.
class Failing : public QObject
{
public:
    int handled = 0;
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++handled;
        throw ConvertError(QStringLiteral("'abc' is not a valid integer value"));
    }
};

} // namespace

class TestStartUp : public QObject
{
    Q_OBJECT

private slots:
    void init() { events.clear(); }
    void createsInOrderFreesInReverse();
    void failureRaisesTextAndFreesWhatWasMade();
    void failingShutDownWorkFreesTheRest();
    void applicationGlobals();
    void exceptionBarrierShowsAndGoesOn();
};

void TestStartUp::createsInOrderFreesInReverse()
{
    {
        StartUp startUp;
        startUp.create(First, "first failed", [] { return new Global("first"); });
        startUp.create(Second, "second failed", [] { return new Global("second"); });
        QVERIFY(First && Second);
        // Each global is cleared before its object goes.
        startUp.atShutDown([] { events.append(First && Second ? "both still set" : "cleared too early"); });
        startUp.create(Third, "third failed", [] { return new Global(First && Second ? "third" : "third too early"); });
        startUp.shutDown();
        QVERIFY(!First && !Second && !Third);
        startUp.shutDown(); // a second time does nothing
    }
    QCOMPARE(events,
             (QStringList{"make first", "make second", "make third", "free third", "both still set", "free second",
                          "free first"}));
}

void TestStartUp::failureRaisesTextAndFreesWhatWasMade()
{
    const QString text = QStringLiteral("TCommLogger.Initialization: Cannot create TCommLogger instance.");
    const auto failing = [](bool throws) {
        StartUp startUp;
        startUp.create(First, "first failed", [] { return new Global("first"); });
        if (throws)
            startUp.create(Second, QStringLiteral("TCommLogger.Initialization: Cannot create TCommLogger instance."),
                           []() -> Global * { throw std::runtime_error("constructor failed"); });
        else
            startUp.create(Second, QStringLiteral("TCommLogger.Initialization: Cannot create TCommLogger instance."),
                           []() -> Global * { return nullptr; });
        startUp.create(Third, "third failed", [] { return new Global("third"); });
    };
    for (const bool throws : {true, false}) {
        events.clear();
        try {
            failing(throws);
            QFAIL("start-up went on");
        } catch (const Exception &e) {
            QCOMPARE(e.message(), text);
        }
        // Nothing after the failing global is made; what was made is freed.
        QCOMPARE(events, (QStringList{"make first", "free first"}));
        QVERIFY(!First && !Second && !Third);
    }
}

void TestStartUp::failingShutDownWorkFreesTheRest()
{
    // Shutdown work that raises (a log that cannot be written) while the StartUp goes out of
    // scope with another failure on its way: no std::terminate, and every global is freed.
    try {
        StartUp startUp;
        startUp.create(First, "first failed", [] { return new Global("first"); });
        startUp.atShutDown([] { throw IoError(QStringLiteral("TCommLogger.log: Cannot write the log.")); });
        startUp.atShutDown([] { throw 7; });
        startUp.create(Second, "second failed", [] { return new Global("second"); });
        throw std::runtime_error("start-up failed");
    } catch (const std::runtime_error &) {}
    QCOMPARE(events, (QStringList{"make first", "make second", "free second", "free first"}));
    QVERIFY(!First && !Second);
}

void TestStartUp::applicationGlobals()
{
    QTemporaryDir dir;
    AppPaths::setBaseDir(dir.path());
    AppPaths::setProgramName(QStringLiteral("Kavro2012BranchViewer"));
    QVERIFY(!CommLogger && !CommObjectSlots);
    {
        StartUp startUp;
        // Work registered first runs after every global except the regional settings is gone.
        startUp.atShutDown([] { recordGlobals(QStringLiteral("end")); });
        appStartUp(startUp);
        QVERIFY(CommLogger);
        QVERIFY(CommObjectSlots);
        QVERIFY(CommNumberScale);
        QVERIFY(CommRegionalSettings);
        QCOMPARE(CommRegionalSettings->GetCurrentFormatPrecision(fsRate), 2);
        QVERIFY(CommComponent);
        for (int i = 0; i < TCommObjectSlots::SlotCount; ++i)
            QVERIFY(CommObjectSlots->isEmpty(i));
        QCOMPARE(CommLogger->LogPath(), AppPaths::withSlash(dir.path()) + "LOG/");

        CommObjectSlots->put(3, std::make_unique<LogsWhenFreed>());
        CommObjectSlots->put(4, std::make_unique<SeesGlobalsWhenFreed>());
        startUp.shutDown();
        QVERIFY(!CommLogger && !CommObjectSlots && !CommMsg && !CommNumberScale && !CommRegionalSettings
                && !CommComponent);
    }
    QCOMPARE(
        events,
        (QStringList{"slots: logger set, catalogue null, number scale null, regional settings set, controls null",
                     "end: logger null, catalogue null, number scale null, regional settings set, controls null"}));
    // The slot table went first, while the logger still ran.
    QFile log(AppPaths::withSlash(dir.path()) + "LOG/Kavro2012BranchViewer_" + TestEnvironment::today() + ".log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().endsWith("|slot object freed\r\n"));
    AppPaths::setProgramName(QString());
    AppPaths::setBaseDir(QString());

    // The test environment makes the same globals and undoes them.
    {
        TestEnvironment env;
        QVERIFY(CommLogger && CommObjectSlots);
        QCOMPARE(AppPaths::baseDir(), env.baseDir());
    }
    QVERIFY(!CommLogger && !CommObjectSlots);
}

void TestStartUp::exceptionBarrierShowsAndGoesOn()
{
    TestEnvironment env(QStringLiteral("Viewer"));
    installExceptionHandler();
    Failing failing;
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    Application::setExceptionHandler(nullptr);

    // Both events were handled: the first failure did not end the loop.
    QCOMPARE(failing.handled, 2);
    QCOMPARE(env.dialogs().entries.size(), 2);
    QCOMPARE(env.dialogs().entries[0].kind, RecordingDialogService::Kind::MessageBox);
    QCOMPARE(env.dialogs().entries[0].caption, QStringLiteral("Viewer"));
    QCOMPARE(env.dialogs().entries[0].text, QStringLiteral("'abc' is not a valid integer value"));
}

// The program's own application object, whose event delivery holds the exception barrier.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestStartUp test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
