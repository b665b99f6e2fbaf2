#!/usr/bin/env bash
# CTest's list of GoogleTest suites: every suite of a program is declared once, with its own
# filter, its size as cost (the long ones first) and a time limit that grows with its size, even
# where the parameters' comments hold brackets or semicolons; a program that cannot list its tests
# stops the listing with its messages.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cat > "$dir/prog" <<'PROG'
#!/bin/sh
[ "$1" = --gtest_list_tests ] || exit 2
[ -n "$FAIL" ] && { echo "no platform" >&2; exit 3; }
cat <<'LIST'
Plain.
  One
  Two
Table/Parse.
  Gives/0  # GetParam() = "[::1]:5434/compta"
  Gives/1  # GetParam() = "a;b"
  Gives/2  # GetParam() = "[::1:5434"
Typed/0.  # TypeParam = int
  Works
Long.
  Alone
LIST
PROG
chmod +x "$dir/prog"

# add_test and set_tests_properties as CTest would see them, written to a file.
cat > "$dir/run.cmake" <<'RUN'
function(add_test name)
    string(JOIN " " _args ${ARGN})
    file(APPEND "${OUT}" "test ${name} ${_args}\n")
endfunction()
function(set_tests_properties name)
    string(JOIN " " _args ${ARGN})
    file(APPEND "${OUT}" "props ${name} ${_args}\n")
endfunction()
include("${SCRIPT}")
RUN

list_suites() {
    rm -f "$dir/out" "$dir/list.cmake"
    cmake -DOUT="$dir/out" -DSCRIPT="$root/cmake/VelmorSuites.cmake" -DEXE="$dir/prog" -DLIST="$dir/list.cmake" \
        -DCMAKE_EXE="$(command -v cmake)" -DTIMEOUT=300 -DPER_TEST=10 -DLABELS=lab -DENVIRONMENT="A=1;B=2" \
        -DLONG_SUITES="Other;Long" -P "$dir/run.cmake"
}

list_suites
expected="test Plain $dir/prog --gtest_filter=Plain.*
props Plain PROPERTIES TIMEOUT 310 COST 2 ENVIRONMENT A=1 B=2 LABELS lab
test Table/Parse $dir/prog --gtest_filter=Table/Parse.*
props Table/Parse PROPERTIES TIMEOUT 320 COST 3 ENVIRONMENT A=1 B=2 LABELS lab
test Typed/0 $dir/prog --gtest_filter=Typed/0.*
props Typed/0 PROPERTIES TIMEOUT 300 COST 1 ENVIRONMENT A=1 B=2 LABELS lab
test Long $dir/prog --gtest_filter=Long.*
props Long PROPERTIES TIMEOUT 300 COST 100000 ENVIRONMENT A=1 B=2 LABELS lab"
if [ "$(cat "$dir/out")" != "$expected" ]; then
    echo "suites declared:" >&2
    cat "$dir/out" >&2
    echo "expected:" >&2
    echo "$expected" >&2
    exit 1
fi

if FAIL=1 list_suites >"$dir/fail.log" 2>&1; then
    echo "a program that cannot list its tests was taken as having none" >&2
    exit 1
fi
grep -q "no platform" "$dir/fail.log" || { echo "the program's message is not shown:" >&2; cat "$dir/fail.log" >&2; exit 1; }
echo "suites declared as expected"
