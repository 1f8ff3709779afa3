#!/usr/bin/env bash
# check_exports.sh <module> <allowed names file>: fails when the module defines a dynamic symbol
# that is not in the list.
set -euo pipefail
module=$1
allowed=$2
exported=$(nm -D --defined-only "$module" | awk '$2 ~ /^[TDBRVWi]$/ { print $3 }' | sort -u)
unexpected=$(comm -23 <(echo "$exported") <(grep -v '^#' "$allowed" | sort -u))
if [ -n "$unexpected" ]; then
  echo "unexpected exports in $module:"
  echo "$unexpected"
  exit 1
fi
echo "$(echo "$exported" | grep -c .) exports, all GenTL or producer names"
