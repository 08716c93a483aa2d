#pragma once

#include <QString>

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
