#pragma once

#include "platform/db/DbConnection.h"

// Keeps the program's termination signals its own around one attach through the Firebird
// client. On its first attach (also one that fails) the client puts SIGINT and SIGTERM handlers
// of its own in place, which shut the client down and return: the program would go on with a
// dead client and never end. Before the attach the client is told to refuse a shutdown on a
// signal; afterwards the program's handlers are put back in front. Does nothing for other
// database kinds, nor while the program handles no termination signals (TerminationSignals).
class FirebirdAttachGuard
{
public:
    explicit FirebirdAttachGuard(DbKind kind);
    ~FirebirdAttachGuard();
    FirebirdAttachGuard(const FirebirdAttachGuard &) = delete;
    FirebirdAttachGuard &operator=(const FirebirdAttachGuard &) = delete;

private:
    bool active_;
};
