#!/usr/bin/env bash
# A private cluster stopped and started again listens on the port it had: what a program keyed
# by the server's address (recovery copies of documents) must be found after a restart.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap '"$root/scripts/pg-local" stop "$dir" >/dev/null 2>&1 || true; rm -rf "$dir"' EXIT
PG_LOCAL_FAST=1 "$root/scripts/pg-local" start "$dir"
first=$(cat "$dir/port")
"$root/scripts/pg-local" stop "$dir"
PG_LOCAL_FAST=1 "$root/scripts/pg-local" start "$dir"
second=$(cat "$dir/port")
if [ "$first" != "$second" ]; then
    echo "port changed across a restart: $first then $second" >&2
    exit 1
fi
eval "$("$root/scripts/pg-local" env "$dir")"
[ "$VELMOR_PGPORT" = "$first" ] || { echo "env gives port $VELMOR_PGPORT, not $first" >&2; exit 1; }
# a port taken meanwhile by someone else is given up for a free one
"$root/scripts/pg-local" stop "$dir"
python3 -c 'import socket,sys,time,os
s=socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(1)
os.write(1, b"ok\n"); time.sleep(30)' "$first" > "$dir/holder.out" &
holder=$!
for _ in $(seq 1 100); do [ -s "$dir/holder.out" ] && break; sleep 0.1; done
PG_LOCAL_FAST=1 "$root/scripts/pg-local" start "$dir"
third=$(cat "$dir/port")
kill "$holder" 2>/dev/null || true
[ "$third" != "$first" ] || { echo "started on a port held by another program" >&2; exit 1; }
echo "port kept: $first; moved to $third when taken"
