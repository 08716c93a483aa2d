#include "platform/core/TerminationSignals.h"

#include <QTest>

#include <chrono>
#include <csignal>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Each case runs in a child process of its own: the handlers change the process for good, and a
// case may end its process by a signal.
class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void inChild_data();
    void inChild();
};

namespace {

enum Case { FirstSignalNoted, SecondSignalKills, ReassertTakesBack, BlockingCallGoesOn, PauseEndsOnSignal };

extern "C" void foreignHandler(int)
{
    _exit(7);
}

// The child's body; its exit code is the result.
int runCase(Case which)
{
    const int fd = TerminationSignals::install();
    if (fd < 0)
        return 10;
    switch (which) {
    case FirstSignalNoted: {
        std::raise(SIGTERM);
        char byte = 0;
        if (TerminationSignals::received() != SIGTERM || read(fd, &byte, 1) != 1 || byte != SIGTERM)
            return 11;
        // One byte per signal and no more: the reader sees the pipe empty again.
        TerminationSignals::drain();
        return read(fd, &byte, 1) == -1 ? 0 : 12;
    }
    case SecondSignalKills:
        std::raise(SIGTERM);
        std::raise(SIGINT);
        return 0;
    case ReassertTakesBack: {
        struct sigaction foreign
        {};
        foreign.sa_handler = foreignHandler;
        sigemptyset(&foreign.sa_mask);
        sigaction(SIGHUP, &foreign, nullptr);
        TerminationSignals::reassert();
        std::raise(SIGHUP);
        return TerminationSignals::received() == SIGHUP ? 0 : 13;
    }
    case BlockingCallGoesOn: {
        // A read that blocks when the signal comes goes on and returns the byte written later:
        // the signal does not fail calls in Qt or in a database client with EINTR.
        int ends[2];
        if (pipe(ends) != 0)
            return 15;
        const pthread_t reader = pthread_self();
        std::thread writer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            pthread_kill(reader, SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            [[maybe_unused]] const ssize_t written = write(ends[1], "x", 1);
        });
        char byte = 0;
        const ssize_t got = read(ends[0], &byte, 1);
        writer.join();
        return got == 1 && byte == 'x' && TerminationSignals::received() == SIGTERM ? 0 : 16;
    }
    case PauseEndsOnSignal: {
        // Sent to another thread, as a signal to the process may be: the pause still ends soon,
        // and a later pause does not wait at all.
        if (!TerminationSignals::pause(10))
            return 17;
        std::thread sender([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::raise(SIGINT);
        });
        const auto start = std::chrono::steady_clock::now();
        const bool whole = TerminationSignals::pause(20000);
        sender.join();
        const bool again = TerminationSignals::pause(20000);
        return !whole && !again && std::chrono::steady_clock::now() - start < std::chrono::seconds(5) ? 0 : 18;
    }
    }
    return 14;
}

} // namespace

void TestTerminationSignals::inChild_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("killedBy"); // 0: the child exits
    QTest::newRow("first signal noted, one byte in the pipe") << int(FirstSignalNoted) << 0 << 0;
    QTest::newRow("a second signal takes the default action") << int(SecondSignalKills) << 0 << SIGINT;
    QTest::newRow("reassert takes a replaced handler back") << int(ReassertTakesBack) << 0 << 0;
    QTest::newRow("a blocking call hit by the signal goes on") << int(BlockingCallGoesOn) << 0 << 0;
    QTest::newRow("a pause ends when the signal comes") << int(PauseEndsOnSignal) << 0 << 0;
}

void TestTerminationSignals::inChild()
{
    QFETCH(int, which);
    QFETCH(int, exitCode);
    QFETCH(int, killedBy);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0)
        _exit(runCase(static_cast<Case>(which)));
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    if (killedBy != 0) {
        QVERIFY2(WIFSIGNALED(status), qPrintable(QStringLiteral("exit code %1").arg(WEXITSTATUS(status))));
        QCOMPARE(WTERMSIG(status), killedBy);
    } else {
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), exitCode);
    }
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
