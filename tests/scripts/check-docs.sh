#!/usr/bin/env bash
# scripts/check-docs on a small tree with one fault each: the sound tree passes, and each fault is
# reported with the note and line it is on.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# case name | what to do to the copy | text the report must hold ('' when it must pass)
cases=(
    "sound||"
    "missing_path|printf 'See \`area/absent.h\`.\n' >>README.md|README.md:4: path area/absent.h is not in the tree"
    "missing_file_of_the_area|printf 'The \`Absent.h\` header.\n' >>area/README.md|area/README.md:2: file Absent.h is not under area/"
    "file_of_another_area|printf 'Here: \`Outil.h\`.\n' >>area/README.md|file Outil.h is not under area/"
    "missing_bench|printf 'Run \`bench_absent\`.\n' >>README.md|program bench_absent is built nowhere"
    "missing_variable|printf 'Set \`VELMOR_ABSENT=1\`.\n' >>README.md|variable VELMOR_ABSENT is read nowhere"
    "broken_link|printf 'Read [this](docs/ABSENT.md).\n' >>README.md|path docs/ABSENT.md is not in the tree"
    "build_paths_and_placeholders|printf 'Run \`build-bench/bench/bench_present\` on \`sql/KIND/ordre.txt\`.\n' >>README.md|"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name change expect <<<"$c"
    copy=$work/$name
    mkdir -p "$copy/scripts" "$copy/area" "$copy/other" "$copy/bench" "$copy/sql/dossier" "$copy/docs"
    cp "$root/scripts/check-docs" "$copy/scripts/"
    printf '# Tree\n\nThe area: `area/Present.h`, and `bench_present` with `VELMOR_PRESENT`.\n' >"$copy/README.md"
    printf '# area\n' >"$copy/area/README.md"
    : >"$copy/area/Present.h"
    : >"$copy/other/Outil.h"
    : >"$copy/sql/dossier/ordre.txt"
    printf 'int main() {}\n' >"$copy/bench/bench_present.cpp"
    printf 'export VELMOR_PRESENT=1\n' >"$copy/scripts/run"
    (cd "$copy" && git init -q . && eval "$change")
    if out=$("$copy/scripts/check-docs" 2>&1); then rc=0; else rc=$?; fi
    if [ -z "$expect" ]; then
        if [ "$rc" != 0 ]; then
            echo "FAIL $name: the check failed on a sound tree: $out"
            status=1
        fi
    elif [ "$rc" = 0 ] || ! grep -qF -- "$expect" <<<"$out"; then
        echo "FAIL $name: expected a failure saying \"$expect\", got rc=$rc: $out"
        status=1
    fi
done
[ "$status" = 0 ] && echo "check-docs: every case as expected"
exit "$status"
