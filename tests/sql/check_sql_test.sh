#!/usr/bin/env bash
# scripts/check-sql on copies of sql/ with one fault each: the copy as it stands passes, and each
# fault is reported with the places it names.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# case name | what to do to the copy | text the report must hold ('' when it must pass)
cases=(
    "as_is||"
    "second_create_elsewhere|printf '\nCREATE TABLE IF NOT EXISTS article (id uuid);\n' >>sql/dossier/tables/tiers.sql|table article is created in 2 places: sql/dossier/tables/articles_stock.sql:"
    "qualified_in_a_function_file|printf '\ncreate table public.\"client\" (id uuid);\n' >>sql/dossier/fonctions/baux.sql|table client is created in 2 places:"
    "in_a_demo_script|printf '\nCREATE TABLE lot (id uuid);\n' >>sql/dossier/demo/zz.sql|sql/dossier/demo/zz.sql:2"
    "in_the_param_schema|printf '\nCREATE TABLE dossiers (id int);\n' >>sql/param/base.sql|table dossiers is created in 2 places"
    "commented_or_temporary|printf '\n-- CREATE TABLE article (id uuid);\nCREATE TEMP TABLE article (id uuid);\n' >>sql/dossier/fonctions/baux.sql|"
    "file_not_in_the_order|printf 'SELECT 1;\n' >sql/dossier/tables/oubli.sql|sql/dossier/tables/oubli.sql is never loaded"
    "order_names_a_missing_file|printf 'tables/absent.sql\n' >>sql/dossier/ordre.txt|tables/absent.sql does not exist"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name change expect <<<"$c"
    copy=$work/$name
    mkdir -p "$copy/scripts"
    cp -r "$root/sql" "$root/resources" "$copy/"
    cp "$root/scripts/check-sql" "$copy/scripts/"
    (cd "$copy" && eval "$change")
    if out=$("$copy/scripts/check-sql" 2>&1); then rc=0; else rc=$?; fi
    if [ -z "$expect" ]; then
        if [ "$rc" != 0 ]; then
            echo "FAIL $name: the check failed on a sound copy: $out"
            status=1
        fi
    elif [ "$rc" = 0 ] || ! grep -qF -- "$expect" <<<"$out"; then
        echo "FAIL $name: expected a failure saying \"$expect\", got rc=$rc: $out"
        status=1
    fi
done
[ "$status" = 0 ] && echo "check-sql: every case as expected"
exit "$status"
