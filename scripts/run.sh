#!/usr/bin/env bash
# Installs what is missing, builds the program (release), makes the demo branch databases and
# settings in demo/ (or reuses them) and starts the program there.
#
# With a display the program simply starts (arguments are handed on). Without one the script
# plays the user: it starts the program under a private Xvfb in the run mode STOCK, presses F10
# in the "Goods Stock List" window, waits until the day's log shows the last branch's final
# disconnect, enlarges the window, saves a screenshot of it, closes it (which ends the program)
# and prints the PNG's path. The program itself knows nothing of this.
# Usage: scripts/run.sh [program arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$root/build/release/app/Kavro2012BranchViewer
demo=$root/demo
program=Kavro2012BranchViewer
stock_window="Goods Stock List"

build() {
  bash "$root/scripts/install-deps.sh"
  bash "$root/scripts/build.sh" release
}

# The demo's databases and settings, made once; the embedded engine's lock folder in it.
prepare_demo() {
  bash "$root/scripts/make-demo.sh" "$demo"
  export FIREBIRD_LOCK=$demo/LOCK
  export BRANCHVIEWER_HOME=$demo
}

run_on_display() {
  cd "$demo"
  exec "$exe" "$@"
}

free_display() {
  local n
  for n in $(seq 99 199); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
      echo "$n"
      return 0
    fi
  done
  echo "no free X display number" >&2
  return 1
}

# The error title of the last branch in use, as the data module writes it into the log
# ("TDMT[<DB IP>/<DB file>]"); empty when no branch is in use.
last_branch_title() {
  sed '1s/^\xEF\xBB\xBF//' "$demo/INI/BranchViewer.Ini" | tr -d '\r' | awk '
    /^\[/ { sec = toupper(substr($0, 2, length($0) - 2)); next }
    {
      eq = index($0, "="); if (eq == 0) next
      key = toupper(substr($0, 1, eq - 1)); value = substr($0, eq + 1)
      if (sec == "PREFER" && key == "BRANCHCOUNT") count = value + 0
      else if (sec ~ /^BRANCH[0-9]+$/) {
        i = substr(sec, 7) + 0
        if (key == "DBIP") { gsub(/^[ \t]+|[ \t]+$/, "", value); ip[i] = value }
        else if (key == "DBFILENAME") file[i] = value
        else if (key == "YNUSE") use[i] = value
      }
    }
    END {
      last = -1
      for (i = 0; i < count; i++) if (use[i] != "0") last = i
      if (last >= 0) printf "TDMT[%s/%s]", ip[last], file[last]
    }'
}

xvfb_pid=
app_pid=
stop_headless() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  app_pid=
  xvfb_pid=
}

run_headless() {
  local display shot window_id i log start title
  display=$(free_display)
  # Tall enough for the whole demo table once the window is enlarged.
  Xvfb ":$display" -screen 0 1280x1900x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap stop_headless EXIT
  for i in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start" >&2; return 1; }
    sleep 0.1
  done
  export DISPLAY=":$display"

  # Only what this run writes to the day's log counts.
  log=$demo/LOG/${program}_$(date +%Y%m%d).log
  start=0
  [ -f "$log" ] && start=$(stat -c %s "$log")
  title=$(last_branch_title)

  (cd "$demo" && exec "$exe" -t STOCK "$@") &
  app_pid=$!
  if ! window_id=$(timeout 30 xdotool search --sync --onlyvisible --name "^$stock_window\$" | head -n 1) \
     || [ -z "$window_id" ]; then
    echo "the window \"$stock_window\" did not appear" >&2
    return 1
  fi
  sleep 1 # let the first paint finish

  # As a user would: bring the window to the front and press F10.
  timeout 5 xdotool windowfocus --sync "$window_id" || xdotool windowfocus "$window_id"
  xdotool key --clearmodifiers F10

  if [ -n "$title" ]; then
    for i in $(seq 1 1200); do
      # grep reads to the end (no -q), so tail never dies of a closed pipe under pipefail.
      if [ -f "$log" ] && tail -c "+$((start + 1))" "$log" \
           | grep -aF -e "$title Success Disconnect." -e "$title Fail Disconnect." >/dev/null; then
        break
      fi
      kill -0 "$app_pid" 2>/dev/null || { echo "the program ended before the query finished" >&2; return 1; }
      sleep 0.1
    done
    [ "$i" -eq 1200 ] && echo "the query did not finish within 2 minutes; taking the screenshot anyway" >&2
  fi
  # Enlarged as a user would, so that the screenshot holds every row and column of the demo.
  xdotool windowsize "$window_id" 860 1800
  sleep 1 # the table is filled and painted after the last disconnect

  mkdir -p "$demo/screenshots"
  shot=$demo/screenshots/goods-stock-list.png
  import -window "$window_id" "$shot"

  # Esc closes the stock form, and with it the program.
  xdotool key --clearmodifiers Escape
  for i in $(seq 1 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  stop_headless
  trap - EXIT
  echo "$shot"
}

build
prepare_demo
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  run_on_display "$@"
else
  run_headless "$@"
fi
