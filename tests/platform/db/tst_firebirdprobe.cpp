#include "platform/core/TerminationSignals.h"
#include "platform/db/FirebirdProbe.h"
#include "tests/support/TestSockets.h"

#include <QElapsedTimer>
#include <QTest>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

// The connect's own greeting of a Firebird server: its name lookup and its tries of each address
// stay within the bound and end on a termination signal. Servers are loopback sockets.

namespace {

// Stands in for a name server that never answers: a real one cannot be set up here without
// changing the machine's resolver settings. A lookup blocks until release(), 20 s at most.
class DeadResolver
{
public:
    DeadResolver() = default;
    ~DeadResolver() { release(); }
    DeadResolver(const DeadResolver &) = delete;
    DeadResolver &operator=(const DeadResolver &) = delete;

    HostResolver resolver() const
    {
        return [state = state_](const QString &) {
            std::unique_lock lock(state->mutex);
            state->released.wait_for(lock, std::chrono::seconds(20), [&] { return state->done; });
            return QList<QHostAddress>();
        };
    }

    void release()
    {
        const std::lock_guard lock(state_->mutex);
        state_->done = true;
        state_->released.notify_all();
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable released;
        bool done = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A resolver that gives these addresses, in this order.
HostResolver addressesOf(const QStringList &addresses)
{
    return [addresses](const QString &) {
        QList<QHostAddress> list;
        for (const QString &address : addresses)
            list << QHostAddress(address);
        return list;
    };
}

} // namespace

class TestFirebirdProbe : public QObject
{
    Q_OBJECT

private slots:
    void serverFound_data();
    void serverFound();
    void deadResolverEndsWithBound();
    void everyAddressHasItsTurn_data();
    void everyAddressHasItsTurn();
    void signalEndsTheWait_data();
    void signalEndsTheWait();
};

void TestFirebirdProbe::serverFound_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("serverAddress");
    QTest::addColumn<QString>("answeredAt"); // empty: no answer
    QTest::newRow("address") << "127.0.0.1"
                             << "127.0.0.1"
                             << "127.0.0.1";
    QTest::newRow("IPv6 address, bracketed for the attach") << "::1"
                                                            << "::1"
                                                            << "[::1]";
    QTest::newRow("name of the server's address") << "localhost"
                                                  << "127.0.0.1"
                                                  << "127.0.0.1";
    QTest::newRow("unknown name") << "no-such-branch.invalid"
                                  << "127.0.0.1"
                                  << "";
}

void TestFirebirdProbe::serverFound()
{
    QFETCH(QString, host);
    QFETCH(QString, serverAddress);
    QFETCH(QString, answeredAt);
    AnswerOnceServer server(qPrintable(serverAddress));
    if (server.port() == 0 && serverAddress.contains(QLatin1Char(':')))
        QSKIP("no IPv6 loopback here");
    QVERIFY(server.port() > 0);
    const FirebirdAnswer answer = greetFirebirdServer(host, server.port(), 5000);
    QCOMPARE(answer.greeting, answeredAt.isEmpty() ? FirebirdGreeting::Silent : FirebirdGreeting::Answered);
    QCOMPARE(answer.host, answeredAt);
    QCOMPARE(server.greeted(), !answeredAt.isEmpty());
}

void TestFirebirdProbe::deadResolverEndsWithBound()
{
    DeadResolver dead;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(greetFirebirdServer(QStringLiteral("branch.example"), 3050, 1000, dead.resolver()).greeting,
             FirebirdGreeting::Silent);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

void TestFirebirdProbe::everyAddressHasItsTurn_data()
{
    QTest::addColumn<bool>("firstDropsConnect"); // else it accepts and never answers
    QTest::newRow("first address drops the connect") << true;
    QTest::newRow("first address accepts and never answers") << false;
}

void TestFirebirdProbe::everyAddressHasItsTurn()
{
    QFETCH(bool, firstDropsConnect);
    BlackHole hole;
    SilentListener silent;
    const int port = firstDropsConnect ? hole.port() : silent.port();
    QVERIFY(port > 0);
    // The second address is another loopback address with the same port.
    AnswerOnceServer server("127.0.0.2", port);
    QVERIFY(server.port() == port);

    constexpr int kBoundMs = 2000;
    QElapsedTimer timer;
    timer.start();
    const FirebirdAnswer answer =
        greetFirebirdServer(QStringLiteral("branch.example"), port, kBoundMs, addressesOf({"127.0.0.1", "127.0.0.2"}));
    QCOMPARE(answer.greeting, FirebirdGreeting::Answered);
    // The attach that follows goes where the answer came from.
    QCOMPARE(answer.host, QStringLiteral("127.0.0.2"));
    QVERIFY(server.greeted());
    QVERIFY2(timer.elapsed() < kBoundMs, qPrintable(QString::number(timer.elapsed())));
}

void TestFirebirdProbe::signalEndsTheWait_data()
{
    QTest::addColumn<QString>("waitFor");
    QTest::newRow("name lookup") << "lookup";
    QTest::newRow("dropped connect") << "connect";
    QTest::newRow("server's answer") << "answer";
}

void TestFirebirdProbe::signalEndsTheWait()
{
    QFETCH(QString, waitFor);
    DeadResolver dead;
    BlackHole hole;
    SilentListener silent;
    QVERIFY(hole.port() > 0 && silent.port() > 0);
    const QString host = waitFor == QLatin1String("lookup") ? QStringLiteral("branch.example") : "127.0.0.1";
    const int port = waitFor == QLatin1String("connect") ? hole.port() : silent.port();

    // The child says when its handlers are in place; it exits 0 when the wait ended on the signal.
    int ready[2];
    QCOMPARE(pipe(ready), 0);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        TerminationSignals::install();
        [[maybe_unused]] const ssize_t said = write(ready[1], "r", 1);
        const FirebirdAnswer answer = greetFirebirdServer(host, port, 30000, dead.resolver());
        _exit(answer.greeting == FirebirdGreeting::Ending ? 0 : 1);
    }
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    QVERIFY(started);
    QTest::qSleep(300);
    kill(child, SIGTERM);
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, qPrintable(QString::number(status)));
    // The wait notices the signal within a slice; a wait that did not would take the 30 s bound.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(TestFirebirdProbe)
#include "tst_firebirdprobe.moc"
