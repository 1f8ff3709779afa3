#!/usr/bin/env bash
# check_exports.sh <module> <version script>: fails when the module defines a dynamic symbol that the
# script's global list does not name, or lacks one that it names.
set -euo pipefail
module=$1
script=$2
exported=$(nm -D --defined-only "$module" | awk '$2 ~ /^[TDBRVWi]$/ { print $3 }' | sort -u)
listed=$(sed -n '/global:/,/local:/p' "$script" | grep -oE '^[[:space:]]*[A-Za-z_][A-Za-z0-9_]*;' | tr -d ' ;\t' | sort -u)
unexpected=$(comm -23 <(echo "$exported") <(echo "$listed"))
missing=$(comm -13 <(echo "$exported") <(echo "$listed"))
if [ -n "$unexpected" ] || [ -n "$missing" ]; then
  [ -z "$unexpected" ] || printf 'unexpected exports in %s:\n%s\n' "$module" "$unexpected"
  [ -z "$missing" ] || printf 'listed but not exported:\n%s\n' "$missing"
  exit 1
fi
echo "$(echo "$exported" | wc -l) exports, exactly the listed GenTL and producer names"
