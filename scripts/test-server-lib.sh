# Shared by the private test servers' scripts (sourced, not run). The caller sets $dir, the
# server's folder, and $state, its state file of key=value lines, and defines die.

state_value() { # key -> value from the state file, empty when missing
  [ -f "$state" ] && sed -n "s/^$1=//p" "$state" | head -n 1 || true
}

alive() { # a zombie (killed, not yet reaped by whoever adopted it) counts as gone
  [ -n "$1" ] && kill -0 "$1" 2>/dev/null && ! grep -q ') Z ' "/proc/$1/stat" 2>/dev/null
}

# Whether process $1 is a server of $dir (named in its command line or environment): the pid in
# the state file may have gone to another process since (after a reboot, say), which must never
# be signalled.
of_folder() {
  grep -qzF -- "$dir" "/proc/$1/cmdline" "/proc/$1/environ" 2>/dev/null
}

# Stops the server of the state file: TERM, then KILL when it has not gone after $1 seconds
# (a server may hang on TERM).
stop_server_after() {
  local pid
  pid=$(state_value pid)
  if alive "$pid" && of_folder "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq $(($1 * 10))); do alive "$pid" || break; sleep 0.1; done
    if alive "$pid"; then
      kill -KILL "$pid" 2>/dev/null || true
      for _ in $(seq 50); do alive "$pid" || break; sleep 0.1; done
    fi
  fi
  if [ -f "$state" ]; then
    sed -i 's/^pid=.*/pid=/' "$state"
  fi
}

port_answers() { # true when something accepts on 127.0.0.1:$1
  timeout 2 bash -c "exec 3<>/dev/tcp/127.0.0.1/$1" 2>/dev/null
}

# A free port below the kernel's ephemeral range (32768 and up): a client socket then never takes
# the port of a server that was just killed and connects to itself.
free_port() {
  local port
  for _ in $(seq 200); do
    port=$((20000 + RANDOM % 12000))
    if ! port_answers "$port" &&
       /usr/bin/python3 -c "import socket; socket.socket().bind(('127.0.0.1', $port))" 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# Empties $dir for a fresh server. Only a folder a test server made (it holds $state or the
# server's own entry $1) or an empty one is wiped.
wipe_folder() {
  if [ -n "$(ls -A "$dir")" ] && [ ! -e "$state" ] && [ ! -e "$dir/$1" ]; then
    die "$dir is not empty and holds no test server; refusing to wipe it"
  fi
  find "$dir" -mindepth 1 -delete
}

new_password() { # 16 letters and digits
  head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16
}
