#!/usr/bin/env bash
# config_doc_test.sh <qrv_config_doc> <producer.cti> <source dir>: docs/configuration.md must be what the generator
# writes from the built producer, and the generator must refuse a key that names no feature and has no note, and
# a note that names no key.
source "$(dirname "$0")/document_check.bash"

case_name="docs/configuration.md is what the producer stores"
generated_matches "$source_dir/docs/configuration.md"

refuses_edited_notes "$source_dir/tools/feature_doc/configuration_notes.json" <<'CASES'
a key without a feature or a note is named|/^"ChunkFrameIDActive":/d|no note for the key ChunkFrameIDActive
a note without a key is named|s/^"ChunkFrameIDActive":/"ChunkFrameIdActive":/|the note for the key ChunkFrameIdActive names no key
CASES

refuses_bad_argument
report
