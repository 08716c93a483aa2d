# Shared by the private test servers' scripts (sourced, not run).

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
