#!/usr/bin/env bash
# feature_doc_test.sh <qrv_feature_doc> <producer.cti> <source dir>: docs/features.md must be what the generator
# writes from the built producer; and the generator must refuse a feature without a note and a note without a
# feature, naming it.
set -uo pipefail
tool=$1
producer=$2
source_dir=$3
notes="$source_dir/tools/feature_doc/feature_notes.json"
document="$source_dir/docs/features.md"
regenerate="build/tools/feature_doc/qrv_feature_doc build/producer/qrv_virtcam.cti > docs/features.md"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One line per failed case, printed at the end.
problems=()
fail() { problems+=("FAIL [$case_name]: $*"); }

case_name="docs/features.md is what the producer serves"
if ! "$tool" "$producer" >"$work/features.md" 2>"$work/err"; then
  fail "the generator failed: $(cat "$work/err")"
elif ! diff -u -F '^#' --label docs/features.md --label "the producer" "$document" "$work/features.md" >"$work/diff"; then
  # Each hunk's header names the section and category of its rows, each row its feature.
  fail "docs/features.md differs from the producer's features:
$(head -n 40 "$work/diff")
Regenerate it from the top of the source tree, after a build of qrv_virtcam and qrv_feature_doc:
  $regenerate"
fi

# Each note file is the real one with one change; the generator must say which feature it concerns.
while IFS='|' read -r case_name edit expected; do
  sed "$edit" "$notes" >"$work/notes.json"
  if "$tool" "$producer" --notes "$work/notes.json" >"$work/out" 2>"$work/err"; then
    fail "accepted"
  elif ! grep -qF "$expected" "$work/err"; then
    fail "no '$expected' in: $(cat "$work/err")"
  fi
done <<'CASES'
a feature without a note is named|/^"GenerateNewData":/d|no note for the Remote device feature GenerateNewData
a note without a feature is named|s/^"GenerateNewData":/"GenerateOldData":/|the note for the Remote device feature GenerateOldData names no feature
CASES

case_name="a bad argument gets status 2"
"$tool" "$producer" --bogus >/dev/null 2>"$work/err"
status=$?
[ "$status" -eq 2 ] || fail "exit status $status"
grep -q "unknown option --bogus" "$work/err" || fail "no reason: $(cat "$work/err")"

((${#problems[@]} == 0)) || printf '%s\n' "${problems[@]}" >&2
exit $((${#problems[@]} > 0))
