# Private database servers for the tests that need one, on 127.0.0.1 and a free port each. A test
# asks for one with FIXTURES_REQUIRED FirebirdServer or MariaDbServer; ctest then starts it
# first and stops it after the last such test. Tests read the server's state file through
# tests/support/TestServers.h. A test that kills the Firebird server holds
# RESOURCE_LOCK FirebirdServer and restarts it (TestServers::restartFirebird) before it ends.
set(KV_SERVERS_DIR ${CMAKE_BINARY_DIR}/servers)

# The start and stop tests of scripts/<name>-test-server.sh as the fixture `fixture`.
function(kv_server_fixture fixture name start_timeout)
  set(script ${PROJECT_SOURCE_DIR}/scripts/${name}-test-server.sh)
  add_test(NAME fixture_${name}_server_start COMMAND bash ${script} start ${KV_SERVERS_DIR}/${name})
  add_test(NAME fixture_${name}_server_stop COMMAND bash ${script} stop ${KV_SERVERS_DIR}/${name})
  set_tests_properties(fixture_${name}_server_start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT ${start_timeout})
  set_tests_properties(fixture_${name}_server_stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 60)
endfunction()

kv_server_fixture(FirebirdServer firebird 120)
kv_server_fixture(MariaDbServer mariadb 180)
