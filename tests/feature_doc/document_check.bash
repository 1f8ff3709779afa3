# Shared by the document tests, sourced with their arguments: <generator> <producer.cti> <source dir>.
# A generated document is compared with what its generator writes now; each failed case is added to `problems`
# under the name in `case_name`, and `report` ends the test.
set -uo pipefail
tool=$1
producer=$2
source_dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
problems=()
fail() { problems+=("FAIL [$case_name]: $*"); }

# The lines of the sh block in the named section of a Markdown file ("" for the first block of the file).
regeneration_block() {
  awk -v section="$2" '
    section != "" && /^## / { inside = ($0 == "## " section) }
    section == "" { inside = 1 }
    inside && /^```sh$/ { block = 1; next }
    block && /^```$/ { exit }
    block { print }' "$1"
}

# generated_matches <document>: the document is what the generator writes.
generated_matches() {
  local document=$1 name
  name=docs/$(basename "$document")
  if ! "$tool" "$producer" >"$work/generated.md" 2>"$work/err"; then
    fail "the generator failed: $(cat "$work/err")"
  elif ! diff -u -F '^#' --label "$name" --label "the producer" "$document" "$work/generated.md" >"$work/diff"; then
    # Each hunk's header names the section and category of its rows, each row its feature or key.
    fail "$name differs from the producer:
$(head -n 40 "$work/diff")
Regenerate it from the top of the source tree:
$(regeneration_block "$document" "")"
  fi
}

# refuses_edited_notes <notes>: each case of standard input, `name|sed edit|expected`, edits the notes, and the
# generator must refuse them, naming what the edit concerns.
refuses_edited_notes() {
  local notes=$1 edit expected
  while IFS='|' read -r case_name edit expected; do
    sed "$edit" "$notes" >"$work/notes.json"
    if "$tool" "$producer" --notes "$work/notes.json" >"$work/out" 2>"$work/err"; then
      fail "accepted"
    elif ! grep -qF "$expected" "$work/err"; then
      fail "no '$expected' in: $(cat "$work/err")"
    fi
  done
}

# A bad argument gets status 2 with the reason.
refuses_bad_argument() {
  case_name="a bad argument gets status 2"
  "$tool" "$producer" --bogus >/dev/null 2>"$work/err"
  local status=$?
  [ "$status" -eq 2 ] || fail "exit status $status"
  grep -q "unknown option --bogus" "$work/err" || fail "no reason: $(cat "$work/err")"
}

report() {
  ((${#problems[@]} == 0)) || printf '%s\n' "${problems[@]}" >&2
  exit $((${#problems[@]} > 0))
}
