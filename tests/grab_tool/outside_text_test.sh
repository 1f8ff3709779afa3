#!/usr/bin/env bash
# outside_text_test.sh <qrv_grab> <qrv_tl_info> <producer.cti> <configuration file variable>: the tools print the
# IDs, names and paths they did not write escaped and cut, so that a line break or an escape sequence in a
# device's name, in a configuration file, or in the producer's folder neither starts a line nor reaches the
# terminal.
set -uo pipefail
grab=$1
tl_info=$2
producer=$3
config_file_variable=$4
source "$(dirname "$0")/script_cases.bash"
cd "$work"

long_name=$(printf 'x%.0s' $(seq 1 10000))
cat >"$work/cameras.json" <<JSON
{"Devices": [
  {"Device": {"Id": "cam\\nforged\\u001b[2J", "ModelName": "Model\\n\\u001b[2J"}},
  {"Device": {"Id": "long", "ModelName": "$long_name"}}
]}
JSON

# No escape character at all, and each expected line whole.
expect_escaped() {
  grep -q $'\e' "$work/out" && fail "an escape character reached the output"
  local line
  for line in "$@"; do
    grep -qxF -- "$line" "$work/out" || fail "no line: $line"
  done
}

# A line of the output that starts with the text, taken as it is.
has_line_starting() {
  local line
  while IFS= read -r line; do
    [[ "$line" == "$1"* ]] && return 0
  done <"$work/out"
  return 1
}

case_name="the device listing escapes IDs and model names from a configuration file"
env "$config_file_variable=$work/cameras.json" "$grab" "$producer" --frames 1 --set Width=64 --set Height=48 \
  >"$work/out" 2>/dev/null
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
expect_escaped '  device 0: cam\nforged\x1b[2J (Model\n\x1b[2J)' 'opened cam\nforged\x1b[2J'
grep -q '^forged' "$work/out" && fail "a name started a line"

case_name="a long model name is cut, with its length"
long_line=$(grep '^  device 1: long ' "$work/out")
[[ "$long_line" == *'... (10000 bytes))' ]] || fail "not cut: ${long_line:0:200}"
[ "${#long_line}" -le 200 ] || fail "a line of ${#long_line} characters"

# A producer in a folder whose name holds a line break and an escape sequence.
odd_dir="$work/odd"$'\n\e''[2J'
shown_dir="$work/odd"'\n\x1b[2J'
mkdir -p "$odd_dir"
cp "$producer" "$odd_dir/qrv_virtcam.cti"
printf 'not a library\n' >"$odd_dir/text.cti"

case_name="qrv_tl_info escapes the producer's path and ID"
"$tl_info" "$odd_dir/qrv_virtcam.cti" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
expect_escaped "Path     $shown_dir/qrv_virtcam.cti" "ID       qrv-virtcam@$shown_dir/qrv_virtcam.cti"

case_name="qrv_grab escapes the producer's path and the paths of the frames it writes"
"$grab" "$odd_dir/qrv_virtcam.cti" --frames 1 --set Width=64 --set Height=48 --save first \
  --png-prefix "$odd_dir/f" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ -f "$odd_dir/f_0.png" ] || fail "no frame written"
expect_escaped "producer $shown_dir/qrv_virtcam.cti" "wrote $shown_dir/f_0.png"

# A failure is one line, whether the tool or the loader names the path; the grab tool names the producer first.
while IFS='|' read -r tool file lines message; do
  case_name="$tool: failure for $file"
  "${!tool}" "$odd_dir/$file" >"$work/out" 2>&1
  status=$?
  [ "$status" -eq 1 ] || fail "exit status $status"
  [ "$(wc -l <"$work/out")" -eq "$lines" ] || fail "not $lines lines"
  grep -q $'\e' "$work/out" && fail "an escape character reached the output"
  has_line_starting "$message" || fail "no line starting: $message"
done <<CASES
grab|none.cti|2|qrv_grab: cannot load the producer: $shown_dir/none.cti: no such file
grab|text.cti|2|qrv_grab: cannot load the producer: $shown_dir/text.cti: 
tl_info|text.cti|1|qrv_tl_info: cannot load the producer: $shown_dir/text.cti: 
CASES

exit $((failures > 0))
