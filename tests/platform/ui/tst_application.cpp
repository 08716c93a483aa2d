/*
 * Tests Application::connectHandled, which connects a handler to a signal and catches whatever the
 * handler throws. The caught error goes, as a class name and a message, to the handler set with
 * setExceptionHandler. Emitter supplies a two-argument signal, calls collects what the handlers
 * did, and cleanup resets both calls and the handler after each test.
 */
#include "platform/core/Exception.h"
#include "platform/ui/Application.h"

#include <QScopeGuard>
#include <QTest>
#include <stdexcept>

// A sender with a signal of two arguments, so that handlers can take all, some or none.
class Emitter : public QObject
{
    Q_OBJECT

signals:
    void fired(int number, const QString &text);
};

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void handlerTakesLeadingArguments();
    void raisingHandlerIsShownAndTheSignalGoesOn_data();
    void raisingHandlerIsShownAndTheSignalGoesOn();
    void connectionEndsWithItsContext();

public:
    void record() { calls << QStringLiteral("method"); }
    QStringList calls;
};

void TestApplication::cleanup()
{
    // The handler set in one test captures a local list by reference, so it must not outlive that
    // test.
    Application::setExceptionHandler(nullptr);
    calls.clear();
}

void TestApplication::handlerTakesLeadingArguments()
{
    Emitter emitter;
    Application::connectHandled(&emitter, &Emitter::fired, this,
                                [this](int n, const QString &s) { calls << QString::number(n) + s; });
    // Handlers may take the leading arguments, none at all, or be a member function, and they run
    // in connection order, as the expected list shows.
    Application::connectHandled(&emitter, &Emitter::fired, this, [this](int n) { calls << QString::number(n); });
    Application::connectHandled(&emitter, &Emitter::fired, this, [this] { calls << QStringLiteral("none"); });
    Application::connectHandled(&emitter, &Emitter::fired, this, &TestApplication::record);
    emit emitter.fired(7, QStringLiteral("x"));
    QCOMPARE(calls, (QStringList{"7x", "7", "none", "method"}));
}

void TestApplication::raisingHandlerIsShownAndTheSignalGoesOn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("our exception") << 0 << "EDatabaseError:TX.Go: no link.";
    // A standard exception is reported under the class name Exception with what() as the message;
    // anything else gets the fixed text shown in the next row.
    QTest::newRow("standard exception") << 1 << "Exception:bad size";
    QTest::newRow("anything else") << 2 << "Exception:Unknown exception.";
}

void TestApplication::raisingHandlerIsShownAndTheSignalGoesOn()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    QStringList reported;
    Application::setExceptionHandler([&](const QString &cls, const QString &msg) { reported << cls + u':' + msg; });

    Emitter emitter;
    Application::connectHandled(&emitter, &Emitter::fired, this, [kind] {
        if (kind == 0)
            throw Exception(QStringLiteral("TX.Go: no link."), QStringLiteral("EDatabaseError"));
        if (kind == 1)
            throw std::length_error("bad size");
        throw 42;
    });
    // A plain slot after it: an exception unwinding through the emission would skip it.
    connect(&emitter, &Emitter::fired, this, [this] { calls << QStringLiteral("next"); });

    emit emitter.fired(1, QString());
    QCOMPARE(reported, QStringList{shown});
    // The handled connection absorbs the throw, so the plain slot after it still runs.
    QCOMPARE(calls, QStringList{"next"});
    // Nothing stays broken: the next emission runs both again.
    emit emitter.fired(2, QString());
    QCOMPARE(reported.size(), 2);
    QCOMPARE(calls.size(), 2);
}

void TestApplication::connectionEndsWithItsContext()
{
    Emitter emitter;
    auto context = std::make_unique<QObject>();
    Application::connectHandled(&emitter, &Emitter::fired, context.get(), [this] { calls << QStringLiteral("call"); });
    emit emitter.fired(1, QString());
    // Deleting the context object ends the connection, so the second emission calls nothing.
    context.reset();
    emit emitter.fired(2, QString());
    QCOMPARE(calls, QStringList{"call"});
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
