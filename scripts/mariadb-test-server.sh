#!/usr/bin/env bash
# A private MariaDB for tests, on 127.0.0.1 and a free port, with its own datadir, socket and pid
# file in one folder. The system's server and its configuration are never touched.
#
#   mariadb-test-server.sh start <dir>   fresh server: stops one recorded in <dir>, wipes <dir>,
#                                         new port, database "kvtest", user "kvtest" with a new
#                                         password
#   mariadb-test-server.sh stop <dir>    stops the recorded server by its pid
#
# <dir>/state holds key=value lines the tests read: pid, host, port, user, password, database,
# socket, folder.
set -euo pipefail

die() { echo "mariadb-test-server: $*" >&2; exit 1; }

[ $# -eq 2 ] || die "usage: $0 start|stop <dir>"
cmd=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
state=$dir/state
me=$(id -un)

source "$(dirname "$0")/test-server-lib.sh"

stop_server() { stop_server_after 30; }

case "$cmd" in
  start)
    stop_server
    wipe_folder data
    port=$(free_port)
    [ -n "$port" ] || die "no free port"
    port_answers "$port" && die "port $port already answers; refusing to start"
    password=$(new_password)
    sock=$dir/mysqld.sock

    mariadb-install-db --no-defaults --datadir="$dir/data" --user="$me" \
      --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1 \
      || die "mariadb-install-db failed: $(tail -n 20 "$dir/install.log")"

    # As root --user is required; --skip-networking stays off but only loopback is bound.
    setsid mariadbd --no-defaults --datadir="$dir/data" --socket="$sock" --port="$port" \
      --bind-address=127.0.0.1 --user="$me" --pid-file="$dir/mysqld.pid" \
      --log-error="$dir/error.log" --skip-log-bin </dev/null >"$dir/server.log" 2>&1 &
    pid=$!
    cat >"$state" <<EOF
pid=$pid
host=127.0.0.1
port=$port
user=kvtest
password=$password
database=kvtest
socket=$sock
folder=$dir
EOF
    up=
    for _ in $(seq 600); do
      alive "$pid" || die "server exited at start: $(tail -n 20 "$dir/error.log" 2>/dev/null)"
      if mariadb-admin --no-defaults -S "$sock" -u root ping >/dev/null 2>&1; then up=1; break; fi
      sleep 0.1
    done
    if [ -z "$up" ]; then
      stop_server
      die "server did not answer within 60 s"
    fi
    mariadb --no-defaults -S "$sock" -u root <<EOF || { stop_server; die "cannot create the test database"; }
CREATE DATABASE kvtest CHARACTER SET utf8mb4;
CREATE USER 'kvtest'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER 'kvtest'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON kvtest.* TO 'kvtest'@'127.0.0.1';
GRANT ALL PRIVILEGES ON kvtest.* TO 'kvtest'@'localhost';
FLUSH PRIVILEGES;
EOF
    port_answers "$port" || { stop_server; die "server does not listen on 127.0.0.1:$port"; }
    echo "$state"
    ;;
  stop)
    stop_server
    ;;
  *)
    die "unknown command: $cmd"
    ;;
esac
