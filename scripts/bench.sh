#!/usr/bin/env bash
# The stock table benchmark: installs what is missing, builds the Release bench flavour, makes
# (or reuses) N branch databases of M goods each, and prints a table of
#   - floor vs whole per access mode: the bare driver reading the stock statement on every branch
#     against the stock form's GO on the same files, embedded and through a private Firebird
#     server on 127.0.0.1;
#   - merge: 19 x 100,000 in-memory result rows into the form's table, without and with a sort
#     index current, plus the grid's signals during that run and its first paint;
#   - print: that table printed to a PDF file through the column model, the page layout and the
#     printer service, against a plain QPainter loop drawing the same texts, and the print
#     preview's first page;
#   - spreadsheet: that table (22 columns x 100,001 rows) saved as .xlsx by the spreadsheet
#     writer against a bare libxlsxwriter loop, and the writer's peak memory per cell.
# Never run by ctest. The databases are cached under bench/cache/ (git-ignored) per goods count
# and branch, so a second run, or a run with fewer branches, builds nothing.
# Usage: scripts/bench.sh [branches (1-19, default 19)] [goods per branch (default 20000)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
branches=${1:-19}
goods=${2:-20000}

die() { echo "bench: $*" >&2; exit 1; }
[[ $branches =~ ^[0-9]+$ ]] && [ "$branches" -ge 1 ] && [ "$branches" -le 19 ] \
  || die "branches must be 1..19 (the form has 20 value columns, one of them the sum)"
[[ $goods =~ ^[0-9]+$ ]] && [ "$goods" -ge 1 ] && [ "$goods" -le 8999999 ] \
  || die "goods must be 1..8999999"

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" bench >&2
exe=$root/build/bench/bench/bench_stock
[ -x "$exe" ] || die "$exe was not built"

cache=$root/bench/cache
# Bump when the generated data changes, so stale caches are not reused.
data_version=1
set_dir=$cache/goods$goods-v$data_version
mkdir -p "$cache/lock" "$set_dir/embedded" "$set_dir/server"
export FIREBIRD_LOCK=$cache/lock
export QT_QPA_PLATFORM=offscreen
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR=$cache/runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

# One branch's data: every goods item has a master row and running-total rows (SEQNO 1, 2 and
# sometimes 3: receipts, sales, a half unit), about one in ten nets to 0; every fourth also has
# a day total the stock statement must skip. Quantities differ per branch.
branch_data() { # branch index -> SQL on stdout
  local b=$1
  cat <<EOF
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER = 1;
  DECLARE h INTEGER;
  DECLARE q INTEGER;
  DECLARE code VARCHAR(20);
BEGIN
  WHILE (i <= $goods) DO
  BEGIN
    code = 'G' || LPAD(CAST(i AS VARCHAR(10)), 8, '0');
    h = MOD(i * 7919 + $b * 104729, 100);
    q = MOD(h * 37 + i, 400) + 1;
    INSERT INTO M_GOODS (COMPCODE, GOODSCODE, GOODSNO, BARCODE, GOODSNAME, UNITNAME, YNUSE, YNSTOCK)
      VALUES ('000000', :code, CAST(100000 + :i AS VARCHAR(20)),
              '880' || LPAD(CAST(:i AS VARCHAR(10)), 10, '0'),
              IIF(MOD(:i, 2) = 0, 'Goods item ' || :i, '재고 상품 ' || :i), 'EA', 1, 1);
    INSERT INTO D_SUMGOODS (COMPCODE, SUMDATE, CHITKIND, GOODSCODE, SEQNO, DIFFQTY, YNUSE)
      VALUES ('000000', '99999999', 1, :code, 1, :q, 1);
    INSERT INTO D_SUMGOODS (COMPCODE, SUMDATE, CHITKIND, GOODSCODE, SEQNO, DIFFQTY, YNUSE)
      VALUES ('000000', '99999999', 1, :code, 2, IIF(:h < 10, -:q, -MOD(:h, 7)), 1);
    IF (MOD(h, 10) = 3) THEN
      INSERT INTO D_SUMGOODS (COMPCODE, SUMDATE, CHITKIND, GOODSCODE, SEQNO, DIFFQTY, YNUSE)
        VALUES ('000000', '99999999', 1, :code, 3, 0.5, 1);
    IF (MOD(i, 4) = 0) THEN
      INSERT INTO D_SUMGOODS (COMPCODE, SUMDATE, CHITKIND, GOODSCODE, SEQNO, DIFFQTY, YNUSE)
        VALUES ('000000', '20240105', 1, :code, 1, :q, 1);
    i = i + 1;
  END
END^
SET TERM ; ^
EOF
}

build_branch() { # branch index
  local b=$1 name data
  name=$(printf 'branch%02d.fdb' "$b")
  if [ ! -e "$set_dir/embedded/$name" ]; then
    data=$(mktemp "${TMPDIR:-/tmp}/bench-branch.XXXXXX.sql")
    branch_data "$b" >"$data"
    bash "$root/tests/fixtures/branch/build-db.sh" "$set_dir/embedded/$name" "$data" || { rm -f "$data"; return 1; }
    rm -f "$data"
  fi
  # The server gets its own copy: one file is never open embedded and on the server at once.
  if [ ! -e "$set_dir/server/$name" ]; then
    cp "$set_dir/embedded/$name" "$set_dir/server/.$name.tmp"
    mv "$set_dir/server/.$name.tmp" "$set_dir/server/$name"
  fi
}

echo "bench: preparing $branches branch databases of $goods goods in $set_dir" >&2
started=$SECONDS
pids=()
for ((b = 0; b < branches; b++)); do
  build_branch "$b" &
  pids+=($!)
  if [ ${#pids[@]} -ge 4 ]; then
    wait "${pids[0]}" || die "building a branch database failed"
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || die "building a branch database failed"; done
echo "bench: databases ready in $((SECONDS - started)) s" >&2

embedded_files=()
server_files=()
for ((b = 0; b < branches; b++)); do
  name=$(printf 'branch%02d.fdb' "$b")
  embedded_files+=("$set_dir/embedded/$name")
  server_files+=("$set_dir/server/$name")
done

server_dir=$cache/fbserver
stop_server() { bash "$root/scripts/firebird-test-server.sh" stop "$server_dir" >/dev/null 2>&1 || true; }
trap stop_server EXIT
state=$(bash "$root/scripts/firebird-test-server.sh" start "$server_dir")
port=$(sed -n 's/^port=//p' "$state")
password=$(sed -n 's/^password=//p' "$state")
user=$(sed -n 's/^user=//p' "$state")

echo
echo "Stock table benchmark: $branches branches x $goods goods; merge 19 x 100000 rows"
echo
"$exe" roundtrip --header
"$exe" roundtrip --label embedded --host "" "${embedded_files[@]}"
COMM_FIREBIRD_USER=$user COMM_FIREBIRD_PASSWORD=$password \
  "$exe" roundtrip --label loopback --host "127.0.0.1/$port" "${server_files[@]}"
stop_server
trap - EXIT
echo
"$exe" merge --branches 19 --rows 100000
echo
"$exe" print --rows 100000
echo
"$exe" excel --rows 100000
