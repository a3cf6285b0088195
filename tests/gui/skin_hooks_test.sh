#!/usr/bin/env bash
# The skin's hooks and skinned window procedure on real windows: the Winelib program
# tarnwick-skin-harness creates windows, controls and dialogs of its own under the
# skin, as start-up installs it, and checks what the skin did to them (conversion of
# push buttons, check states, the registry's nesting, queued paints, colour messages,
# dialog keys, excluded dialogs, tear-down).
. "$(dirname "$0")/lib.sh" "$@"

out=$ARTIFACTS/harness.txt
if ! (cd "$BIN_DIR" && timeout 120 wine ./tarnwick-skin-harness.exe.so) >"$out" 2>&1; then
  tr -d '\r' <"$out" >&2
  fail "the skin harness reported failures"
fi
tr -d '\r' <"$out"
grep -q "^passed" "$out" || fail "the skin harness did not finish"
echo "skin hooks ok"
