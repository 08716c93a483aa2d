#pragma once

#include "platform/db/HostLookup.h"

#include <QString>

// How a server met the opening request of the Firebird protocol.
enum class FirebirdGreeting {
    Answered, // it replied (accepting or refusing) or closed the link
    Silent,   // no TCP connect, or no reply, within the bound
    Ending    // a termination signal came while waiting
};

// The greeting's outcome, and where it was answered.
struct FirebirdAnswer
{
    FirebirdGreeting greeting = FirebirdGreeting::Silent;
    // The address that answered, as a Firebird connection string writes it ("[::1]" for IPv6);
    // empty unless Answered. The client library tries a name's addresses in turn with a blocking
    // connect each, so a later attach goes here, not to the name.
    QString host;
};

// Connects to host:port over TCP and sends the protocol's opening request (op_connect), which
// any Firebird server answers at once, if only to refuse it. The whole wait is ours, bounded by
// `timeoutMs` and cut short by a termination signal: inside the client library neither holds,
// and a server that accepts the TCP connect and never answers would block it for minutes.
//
// A host name is looked up by `resolver` within the same bound. Its addresses are tried in
// turn, each within an equal share of the time left, so one that silently drops packets (often
// an IPv6 route) leaves the next its turn.
FirebirdAnswer greetFirebirdServer(const QString &host, int port, int timeoutMs,
                                   const HostResolver &resolver = HostLookup::systemResolver());

// Does the Firebird server at host:port answer within `timeoutSecs`? The client library waits
// for a server's first answer up to its ConnectionTimeout (180 s unless firebird.conf says
// otherwise), and Qt's Firebird driver has no way to pass a shorter one. This attaches once to
// the server's service manager through the client library itself, with that setting in the
// attach parameters, and detaches again: no database is opened, so no connect trigger runs,
// and it costs a few milliseconds.
//
// False only when the server did not answer in time (or refused the link); a server that
// answers with an error (a wrong password, say) counts as answering, so the driver's attach
// that follows reports that error in its own words.
bool firebirdServerAnswers(const QString &host, int port, const QString &user, const QString &password,
                           int timeoutSecs);
