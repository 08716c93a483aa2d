#pragma once

#include <QString>

// Does the Firebird server named in `target` ("host/port:database") answer an attach within
// `timeoutSecs`? The client library waits for a server's first answer up to its ConnectionTimeout
// (180 s unless firebird.conf says otherwise), and Qt's Firebird driver has no way to pass a
// shorter one. This attaches once through the client library itself with that setting in the
// attach parameters, and detaches again at once.
//
// False only when the server did not answer in time (or rejected the link); a server that
// answers with an error (wrong password, missing file) counts as answering, so the real attach
// that follows reports that error as the driver words it.
bool firebirdServerAnswers(const QString &target, const QString &user, const QString &password, int timeoutSecs);
