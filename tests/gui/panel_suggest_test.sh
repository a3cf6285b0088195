#!/usr/bin/env bash
# The deblur panel's Suggest button as a user clicks it: on a blurred photo with
# Preview on, Suggest sets the level slider and the three lists to the settings that
# tarnwick-cli --auto chooses for the same central region, and the preview is
# recomputed with them; OK then runs with them and the saved result is sharper.
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)
sharp=$ARTIFACTS/sharp.png
blurred=$ARTIFACTS/blurred.png
result=$ARTIFACTS/result.png
convert "$top/samples/camera.png" "$sharp"
convert "$sharp" -blur 0x2 "$blurred"

# What the engine suggests for the middle 300 x 300 of the 512 x 512 picture, which is
# where the preview region lies when the whole picture fits the view.
choice=$("$BIN_DIR/tarnwick-cli" "$blurred" "$ARTIFACTS/cli.png" --auto --quiet \
  --region 106,106,300,300 2>&1 >/dev/null)
echo "$choice"
read -r level method power noise < <(echo "$choice" |
  sed -n 's/^tarnwick-cli: chose --focus \([0-9]*\) --method \([a-z]*\) --power \([a-z]*\) --noise \([a-z]*\)$/\1 \2 \3 \4/p')
[ -n "$noise" ] || fail "unexpected choice line: $choice"
index() {
  case $1 in
    progressive | low | clear) echo 0 ;;
    smoothing | medium) echo 1 ;;
    high | noisy) echo 2 ;;
  esac
}
method=$(index "$method") power=$(index "$power") noise=$(index "$noise")

start_main_window
open_picture "$blurred"
open_correction $FOCUS_BUTTON

[ "$(probe text panel $IDC_SUGGEST)" = "Suggest" ] || fail "the button says '$(probe text panel $IDC_SUGGEST)'"
panel_has $IDC_SUGGEST visible 1 || fail "no Suggest button"
panel_has $IDC_SUGGEST enabled 1 || fail "Suggest is disabled"
panel_has $IDC_DETAIL_SLIDER pos 12 || fail "the level does not start at 12"

# Preview at the starting settings.
read -r cx cy < <(image_area_centre)
click_panel_control $IDC_PREVIEW
wait_until 20 panel_has $IDC_PREVIEW check 1 || fail "Preview did not check"
wait_screen_settled preview_default 30 || fail "the preview did not settle"
grab_patch "$ARTIFACTS/middle_default.png" "$cx" "$cy"

click_panel_control $IDC_SUGGEST
# The level may differ by one or two from the command line's: the preview region
# follows the view's middle, which can lie a pixel or two beside the picture's.
suggested() {
  local pos
  pos=$(panel_control $IDC_DETAIL_SLIDER | sed -n 's/.* pos=\([0-9]*\) .*/\1/p')
  [ -n "$pos" ] && [ "$pos" -ne 12 ] && [ $((pos - level)) -le 2 ] && [ $((level - pos)) -le 2 ]
}
wait_until 30 suggested || fail "the level is not near $level: $(panel_control $IDC_DETAIL_SLIDER)"
pos=$(panel_control $IDC_DETAIL_SLIDER | sed -n 's/.* pos=\([0-9]*\) .*/\1/p')
[ "$(probe text panel $IDC_DETAIL_VALUE)" = "$pos" ] || fail "the level shows $(probe text panel $IDC_DETAIL_VALUE), not $pos"
panel_has $IDC_METHOD sel "$method" || fail "method: $(panel_control $IDC_METHOD), expected $method"
panel_has $IDC_POWER sel "$power" || fail "power: $(panel_control $IDC_POWER), expected $power"
panel_has $IDC_NOISE sel "$noise" || fail "noise: $(panel_control $IDC_NOISE), expected $noise"
panel_has $IDC_NOISE enabled $((method == 1 ? 1 : 0)) || fail "the noise list's state does not follow the method"
panel_has $IDC_PREVIEW check 1 || fail "Suggest turned Preview off"

# The preview was recomputed with the suggested settings.
wait_screen_settled preview_suggested 30 || fail "the preview did not settle"
grab_patch "$ARTIFACTS/middle_suggested.png" "$cx" "$cy"
n=$(pixels_differing "$ARTIFACTS/middle_default.png" "$ARTIFACTS/middle_suggested.png")
[ "$n" -gt 100 ] || fail "the preview did not change with the suggested settings ($n pixels)"
screenshot panel_suggest

# OK runs with them; the result is sharper than the input.
click_panel_control 1
wait_until 120 panel_closed || fail "the panel did not close after OK"
save_and_check_sharper "$result" "$blurred" "$sharp"

xdotool key --window "$main_window" alt+F4
wait_tarnwick_exit 30 || fail "program did not end"
echo "suggest button ok"
