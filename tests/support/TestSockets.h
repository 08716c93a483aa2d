#pragma once

#include <atomic>
#include <thread>

// Loopback sockets that stand in for unreachable or refusing hosts in connect-time tests.

// A socket on 127.0.0.1 that listens with backlog 0 and never accepts, with one connection
// already queued: Linux then drops further SYNs, so a client's connect hangs as it does
// against an unreachable host.
class BlackHole
{
public:
    BlackHole();
    ~BlackHole();
    BlackHole(const BlackHole &) = delete;
    BlackHole &operator=(const BlackHole &) = delete;
    int port() const { return port_; } // 0 when the socket could not be set up

private:
    int listener_ = -1;
    int queued_ = -1;
    int port_ = 0;
};

// A listener on 127.0.0.1 that takes TCP connections (the kernel completes them into its
// backlog) and never reads or answers: a server that accepts and then stays silent.
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;
    int port() const { return port_; } // 0 when the socket could not be set up

private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port with nothing listening (bound, not listening, so nobody takes it meanwhile):
// a connect there is refused at once.
class ClosedPort
{
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;
    int port() const { return port_; } // 0 when the socket could not be set up

private:
    int fd_ = -1;
    int port_ = 0;
};

// A Firebird server as the connect first sees it, then stalling: on a loopback address, it
// answers the first connection's opening request with the protocol's refusal (op_reject) and
// closes it; every later connection is taken into the backlog and never answered.
class AnswerOnceServer
{
public:
    // On `address` ("127.0.0.2" or "::1", say) and `port`; a free port when 0.
    explicit AnswerOnceServer(const char *address = "127.0.0.1", int port = 0);
    ~AnswerOnceServer();
    AnswerOnceServer(const AnswerOnceServer &) = delete;
    AnswerOnceServer &operator=(const AnswerOnceServer &) = delete;
    int port() const { return port_; }        // 0 when the socket could not be set up
    bool greeted() const { return greeted_; } // the first connection's request came

private:
    void answerFirst();

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> greeted_{false};
    std::thread thread_;
};
