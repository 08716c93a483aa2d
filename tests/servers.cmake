# Private database servers for the tests that need one, on 127.0.0.1 and a free port each. A test
# asks for one with FIXTURES_REQUIRED FirebirdServer or MariaDbServer; ctest then starts it
# first and stops it after the last such test. Tests read the server's state file through
# tests/support/TestServers.h. A test that kills the Firebird server holds
# RESOURCE_LOCK FirebirdServer and restarts it (TestServers::restartFirebird) before it ends.
set(KV_SERVERS_DIR ${CMAKE_BINARY_DIR}/servers)

add_test(NAME fixture_firebird_server_start
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/firebird-test-server.sh start ${KV_SERVERS_DIR}/firebird)
add_test(NAME fixture_firebird_server_stop
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/firebird-test-server.sh stop ${KV_SERVERS_DIR}/firebird)
set_tests_properties(fixture_firebird_server_start PROPERTIES FIXTURES_SETUP FirebirdServer TIMEOUT 120)
set_tests_properties(fixture_firebird_server_stop PROPERTIES FIXTURES_CLEANUP FirebirdServer TIMEOUT 60)

add_test(NAME fixture_mariadb_server_start
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/mariadb-test-server.sh start ${KV_SERVERS_DIR}/mariadb)
add_test(NAME fixture_mariadb_server_stop
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/mariadb-test-server.sh stop ${KV_SERVERS_DIR}/mariadb)
set_tests_properties(fixture_mariadb_server_start PROPERTIES FIXTURES_SETUP MariaDbServer TIMEOUT 180)
set_tests_properties(fixture_mariadb_server_stop PROPERTIES FIXTURES_CLEANUP MariaDbServer TIMEOUT 60)
