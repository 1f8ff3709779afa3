#!/usr/bin/env bash
# feature_doc_test.sh <qrv_feature_doc> <producer.cti> <source dir>: docs/features.md must be what the generator
# writes from the built producer; the generator must refuse a feature without a note and a note without a
# feature, naming it; and docs/features.md, docs/configuration.md and CONTRIBUTING.md give one regeneration command.
source "$(dirname "$0")/document_check.bash"

case_name="docs/features.md is what the producer serves"
generated_matches "$source_dir/docs/features.md"

# Each note file is the real one with one change; the generator must say which feature it concerns.
refuses_edited_notes "$source_dir/tools/feature_doc/feature_notes.json" <<'CASES'
a feature without a note is named|/^"GenerateNewData":/d|no note for the Remote device feature GenerateNewData
a note without a feature is named|s/^"GenerateNewData":/"GenerateOldData":/|the note for the Remote device feature GenerateOldData names no feature
a note with an unknown field is refused|s/^"TriggerDebouncer": {/"TriggerDebouncer": {"units": "ms", /|not "units"
CASES

refuses_bad_argument

case_name="one regeneration command for both documents"
expected=$(regeneration_block "$source_dir/docs/features.md" "")
[ -n "$expected" ] || fail "docs/features.md has no sh block"
for place in "docs/configuration.md|" "CONTRIBUTING.md|A new or changed feature"; do
  file=${place%%|*}
  given=$(regeneration_block "$source_dir/$file" "${place#*|}")
  [ "$given" = "$expected" ] || fail "$file gives
$given
where docs/features.md gives
$expected"
done

report
