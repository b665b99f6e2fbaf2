#!/usr/bin/env bash
# Two private clusters starting at the same moment on the port each found free both come up: the
# one whose bind fails (the other took the port first) takes another free port.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
base=$(mktemp -d)
if [ "$(id -u)" -eq 0 ]; then chmod 0755 "$base"; fi
holder=""
cleanup() {
    [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
    for d in a b c; do "$root/scripts/pg-local" stop "$base/$d" >/dev/null 2>&1 || true; done
    rm -rf "$base"
}
trap cleanup EXIT
free() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
for d in a b c; do
    PG_LOCAL_FAST=1 "$root/scripts/pg-local" start "$base/$d"
    "$root/scripts/pg-local" stop "$base/$d"
done

# A port bound by another program that does not listen yet looks free and cannot be bound: the
# start goes on to another one.
taken=$(free)
python3 -c 'import socket,sys,os,time
s=socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1])))
os.write(1, b"ok\n"); time.sleep(60)' "$taken" > "$base/holder.out" &
holder=$!
for _ in $(seq 1 100); do [ -s "$base/holder.out" ] && break; sleep 0.1; done
echo "$taken" > "$base/c/port"
PG_LOCAL_FAST=1 "$root/scripts/pg-local" start "$base/c"
[ "$(cat "$base/c/port")" != "$taken" ] || { echo "kept a port it could not bind" >&2; exit 1; }
"$root/scripts/pg-local" status "$base/c" || { echo "not running after the retry" >&2; exit 1; }

# Two starts at once, on the same free port.
same=$(free)
echo "$same" > "$base/a/port"
echo "$same" > "$base/b/port"
PG_LOCAL_FAST=1 "$root/scripts/pg-local" start "$base/a" & first=$!
PG_LOCAL_FAST=1 "$root/scripts/pg-local" start "$base/b" & second=$!
status=0
wait "$first" || { echo "the first start failed" >&2; status=1; }
wait "$second" || { echo "the second start failed" >&2; status=1; }
[ "$status" -eq 0 ] || exit 1
pa=$(cat "$base/a/port") pb=$(cat "$base/b/port")
[ "$pa" != "$pb" ] || { echo "both on port $pa" >&2; exit 1; }
for d in a b; do
    "$root/scripts/pg-local" status "$base/$d" || { echo "cluster $d not running" >&2; exit 1; }
done
echo "both came up: $pa and $pb; moved off $taken"
