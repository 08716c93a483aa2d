#!/usr/bin/env bash
# Makes a demo base folder for the branch viewer: INI/, LOG/, DB/ with four branch
# databases built from the test fixtures, LOCK/ for the embedded Firebird engine, and
# INI/BranchViewer.Ini listing the four branches (Incheon not in use). Never overwrites
# an existing database or settings file, so a second run changes nothing.
# Start the program with FIREBIRD_LOCK=<demo folder>/LOCK as well: two embedded users
# of one database file must share one lock folder.
# Usage: scripts/make-demo.sh <demo folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fixtures=$root/tests/fixtures/branch

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 <demo folder>" >&2
  exit 2
fi
command -v isql-fb >/dev/null || { echo "make-demo: isql-fb not found (run scripts/install-deps.sh)" >&2; exit 1; }

mkdir -p "$1"
demo=$(cd "$1" && pwd -P)
mkdir -p "$demo/INI" "$demo/LOG" "$demo/DB" "$demo/LOCK"
export FIREBIRD_LOCK=$demo/LOCK

# code | name (column title) | database file | in use
branches=(
  "S01|Seoul Gangnam|seoul|1"
  "B01|Busan Haeundae|busan|1"
  "D01|Daegu Dongseongno|daegu|1"
  "I01|Incheon Airport|incheon|0"
)

made=()
for b in "${branches[@]}"; do
  IFS='|' read -r _ _ file _ <<<"$b"
  db=$demo/DB/$file.fdb
  if [ ! -e "$db" ]; then
    bash "$fixtures/build-db.sh" "$db" "$fixtures/$file.sql"
    made+=("DB/$file.fdb")
  fi
done

# The program's own settings format: UTF-8 with BOM, CR LF, upper-case keys, a blank
# line after each section. Written under a temporary name so a half-written file is
# never taken for the real one.
ini=$demo/INI/BranchViewer.Ini
if [ ! -e "$ini" ]; then
  tmp=$(mktemp "$demo/INI/.BranchViewer.Ini.XXXXXX")
  trap 'rm -f "$tmp"' EXIT
  {
    printf '\xEF\xBB\xBF'
    printf '[PREFER]\r\nINI_VERSION=\r\nGOODSCODE=m\r\nBRANCHCOUNT=%d\r\n\r\n' "${#branches[@]}"
    i=0
    for b in "${branches[@]}"; do
      IFS='|' read -r code name file use <<<"$b"
      printf '[BRANCH%d]\r\nCODE=%s\r\nNAME=%s\r\nDBIP=\r\nDBFILENAME=%s\r\nYNUSE=%s\r\n\r\n' \
        "$i" "$code" "$name" "$demo/DB/$file.fdb" "$use"
      i=$((i + 1))
    done
  } > "$tmp"
  chmod 644 "$tmp"
  mv -n "$tmp" "$ini"
  made+=("INI/BranchViewer.Ini")
fi

if [ ${#made[@]} -eq 0 ]; then
  echo "make-demo: reusing $demo" >&2
else
  echo "make-demo: made ${made[*]} in $demo" >&2
fi
