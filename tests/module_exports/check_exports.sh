#!/usr/bin/env bash
# check_exports.sh <module> <version script> [objdump]: fails when the module exports a name that the script's
# global list does not name, or lacks one that it names. A Windows module (read with the given objdump) is also to
# import from Windows' own libraries alone: the C++ runtime, winpthreads and the codecs are linked in.
set -euo pipefail
module=$1
script=$2
objdump=${3:-objdump}
if [ "$(head -c 2 "$module")" = "MZ" ]; then
  headers=$("$objdump" -p "$module")
  exported=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | awk '/^\t\[/ { print $NF }' | sort -u)
  windows_own='^(kernel32|msvcrt|advapi32|user32|gdi32|ole32|oleaut32|shell32|ws2_32|bcrypt|ntdll|api-ms-win-core-[a-z0-9-]+)\.dll$'
  foreign=$(awk '/DLL Name:/ { print $3 }' <<<"$headers" | grep -viE "$windows_own" || true)
  if [ -n "$foreign" ]; then
    printf '%s imports from libraries that Windows does not have:\n%s\n' "$module" "$foreign"
    exit 1
  fi
else
  exported=$(nm -D --defined-only "$module" | awk '$2 ~ /^[TDBRVWi]$/ { print $3 }' | sort -u)
fi
listed=$(sed -n '/global:/,/local:/p' "$script" | grep -oE '^[[:space:]]*[A-Za-z_][A-Za-z0-9_]*;' | tr -d ' ;\t' | sort -u)
unexpected=$(comm -23 <(echo "$exported") <(echo "$listed"))
missing=$(comm -13 <(echo "$exported") <(echo "$listed"))
if [ -n "$unexpected" ] || [ -n "$missing" ]; then
  [ -z "$unexpected" ] || printf 'unexpected exports in %s:\n%s\n' "$module" "$unexpected"
  [ -z "$missing" ] || printf 'listed but not exported:\n%s\n' "$missing"
  exit 1
fi
echo "$(echo "$exported" | wc -l) exports, exactly the listed GenTL and producer names"
