#pragma once

#include <QString>

// The private database servers that ctest's fixtures start (tests/servers.cmake: fixtures
// "FirebirdServer" and "MariaDbServer"). Each leaves a state file of key=value lines in its
// folder below <build>/servers/; tests read it here. Firebird databases on the server are files
// the test makes itself (TestDatabase) and opens as "<host>/<port>:<path>".
struct TestServer
{
    bool valid = false; // the state file was found and names a port
    QString host;       // always 127.0.0.1
    int port = 0;
    QString user;     // Firebird: SYSDBA; MariaDB: the test user
    QString password; // made anew for every fixture run
    QString database; // MariaDB: the test database; Firebird: empty
    QString folder;   // the server's own folder
    qint64 pid = 0;   // 0 while stopped
    QString error;    // why valid is false

    // Firebird's "host/port" form of host and port.
    QString firebirdHost() const { return host + QLatin1Char('/') + QString::number(port); }
};

namespace TestServers {

QString firebirdFolder(); // <build>/servers/firebird
QString mariaDbFolder();  // <build>/servers/mariadb

TestServer firebird();
TestServer mariaDb();

// True while the Firebird server's process runs (a killed one left as a zombie counts as gone).
bool firebirdRunning();
// Kills the Firebird server with SIGKILL by its pid and waits until it is gone. Tests that do
// this hold ctest's RESOURCE_LOCK "FirebirdServer" and restart it before they end.
bool killFirebird(QString *error = nullptr);
// Starts the same server again (same port, password and folder) with the fixture's script.
bool restartFirebird(QString *error = nullptr);

// Restarts the Firebird server, when it is down, as the scope ends: a test that kills the
// server and then fails must not leave it down for the tests after it.
class RestartFirebirdOnExit
{
public:
    RestartFirebirdOnExit() = default;
    RestartFirebirdOnExit(const RestartFirebirdOnExit &) = delete;
    RestartFirebirdOnExit &operator=(const RestartFirebirdOnExit &) = delete;
    ~RestartFirebirdOnExit();
};

} // namespace TestServers
