#!/usr/bin/env bash
# A private Firebird server for tests, on 127.0.0.1 and a free port, living entirely in one folder:
# its own configuration, security database and lock files. The system's server is never touched.
#
#   firebird-test-server.sh start <dir>    fresh server: stops one recorded in <dir>, wipes <dir>,
#                                           new port, new SYSDBA password
#   firebird-test-server.sh restart <dir>  the same server again (same port, password, security
#                                           database) after it was stopped or killed
#   firebird-test-server.sh stop <dir>     stops the recorded server by its pid
#
# <dir>/state holds key=value lines the tests read: pid, host, port, user, password, folder.
set -euo pipefail

FB_LIB=/usr/lib/x86_64-linux-gnu/firebird/3.0
FB_SERVER=/usr/sbin/firebird
SECURITY_SQL=/usr/share/firebird/3.0/security.sql

die() { echo "firebird-test-server: $*" >&2; exit 1; }

[ $# -eq 2 ] || die "usage: $0 start|restart|stop <dir>"
cmd=$1
mkdir -p "$2"
dir=$(cd "$2" && pwd)
state=$dir/state

source "$(dirname "$0")/test-server-lib.sh"

stop_server() { stop_server_after 10; }

write_state() { # pid port password
  cat >"$state.tmp" <<EOF
pid=$1
host=127.0.0.1
port=$2
user=SYSDBA
password=$3
folder=$dir
EOF
  mv "$state.tmp" "$state"
}

prepare_folder() { # port password
  local port=$1 password=$2
  # Configuration files are read from $FIREBIRD; copies, not links, so that intl/ resolves
  # inside this folder (a link leaves non-UTF8 character sets "not installed").
  cat >"$dir/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
UdfAccess = None
EOF
  cat >"$dir/databases.conf" <<EOF
security.db = $dir/security3.fdb
{
	RemoteAccess = false
}
EOF
  cp -L "$FB_LIB/plugins.conf" "$FB_LIB/firebird.msg" "$dir/"
  mkdir -p "$dir/intl"
  cp -L "$FB_LIB/intl/libfbintl.so" "$FB_LIB/intl/fbintl.conf" "$dir/intl/"

  # Embedded isql (no host): no server runs yet and no password is checked.
  echo "create database '$dir/security3.fdb';" | isql-fb -q >"$dir/setup.log" 2>&1 \
    || die "cannot create the security database: $(cat "$dir/setup.log")"
  isql-fb -q -i "$SECURITY_SQL" "$dir/security3.fdb" >>"$dir/setup.log" 2>&1 \
    || die "cannot fill the security database: $(cat "$dir/setup.log")"
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$password" \
    | isql-fb -q "$dir/security3.fdb" >>"$dir/setup.log" 2>&1 \
    || die "cannot set the SYSDBA password: $(cat "$dir/setup.log")"
}

launch() { # port password
  local port=$1 password=$2 pid
  if port_answers "$port"; then
    die "port $port already answers; refusing to start"
  fi
  # Never -p: it binds every address. The port comes from the private firebird.conf.
  setsid "$FB_SERVER" </dev/null >>"$dir/server.log" 2>&1 &
  pid=$!
  write_state "$pid" "$port" "$password"
  for _ in $(seq 300); do
    if ! alive "$pid"; then
      die "server exited at start: $(tail -n 20 "$dir/server.log" "$dir/firebird.log" 2>/dev/null)"
    fi
    if port_answers "$port"; then
      echo "$state"
      return 0
    fi
    sleep 0.1
  done
  stop_server
  die "server did not listen on port $port within 30 s"
}

export FIREBIRD=$dir
export FIREBIRD_LOCK=$dir

case "$cmd" in
  start)
    stop_server
    wipe_folder firebird.conf
    port=$(free_port)
    [ -n "$port" ] || die "no free port"
    password=$(new_password)
    prepare_folder "$port" "$password"
    launch "$port" "$password"
    ;;
  restart)
    port=$(state_value port)
    password=$(state_value password)
    [ -n "$port" ] && [ -f "$dir/security3.fdb" ] || die "no server was started in $dir"
    pid=$(state_value pid)
    alive "$pid" && of_folder "$pid" && die "the server in $dir is still running"
    launch "$port" "$password"
    ;;
  stop)
    stop_server
    ;;
  *)
    die "unknown command: $cmd"
    ;;
esac
