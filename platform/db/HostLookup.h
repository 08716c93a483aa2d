#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The addresses of a host name; empty when the name is unknown.
using HostResolver = std::function<QList<QHostAddress>(const QString &host)>;

// One host-name lookup on a thread of its own, so that whoever waits for it can give up. The
// system's resolver blocks for as long as its own time-outs say (tens of seconds with a dead
// name server), and nothing cuts it short. A lookup given up on still finishes on its thread and
// its result is dropped: the thread shares nothing with the caller but the state they co-own.
class HostLookup
{
public:
    explicit HostLookup(const QString &host, HostResolver resolver = systemResolver());
    HostLookup(const HostLookup &) = delete;
    HostLookup &operator=(const HostLookup &) = delete;

    // Waits up to `ms` milliseconds for the answer; true when it has come.
    bool wait(int ms);
    // The answer; empty until wait() returned true.
    QList<QHostAddress> addresses() const;

    // The system's resolver (getaddrinfo, international names in their ASCII form).
    static HostResolver systemResolver();

private:
    struct State;
    std::shared_ptr<State> state_;
};
