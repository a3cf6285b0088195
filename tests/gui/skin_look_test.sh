#!/usr/bin/env bash
# The dark look as a user sees it: screenshots of the main window with a picture, the
# deblur panel idle, with Preview on and during a run, the motion panel, the Options
# dialog, the About box and the save dialog's quality part; at named places the pixels
# must have the scheme's colours (faces 0x464646, fields 0x414141, the edges' greys, the
# check glyphs), captions must be drawn on the faces, and no light system colour may show
# where the skin paints. Message boxes are not skinned.
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/panel_steps.sh"

top=$(cd "$(dirname "$0")/../.." && pwd)

readonly FACE=70,70,70       # button face, 0x464646
readonly FIELD=65,65,65      # window (list and field) colour, 0x414141
readonly SHADOW=55,55,55     # 0x373737
readonly DARK=50,50,50       # 3-D dark shadow, 0x323232
readonly LIGHT=0,0,0         # 3-D light: black in this scheme
readonly BOX=87,87,87        # interior of the check glyphs, 0x575757

# Colour "R,G,B" of pixel X, Y of screenshot FILE.
shot_pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p'
}

# Fails unless pixel X, Y of FILE is COLOUR; WHAT names the place.
expect_pixel() {
  local file=$1 x=$2 y=$3 colour=$4 what=$5 got
  got=$(shot_pixel "$file" "$x" "$y")
  [ "$got" = "$colour" ] || fail "$what at $x,$y is $got, not $colour ($(basename "$file"))"
}

# Number of pixels of FILE inside the screen rectangle "L T R B" whose grey level is
# at least PERCENT of white.
count_brighter() {
  local file=$1 percent=$2 l t r b
  read -r l t r b <<<"$3"
  convert "$file" -crop "$((r - l))x$((b - t))+$l+$t" +repage -colorspace Gray \
    -threshold "$percent%" -format "%[fx:round(mean*w*h)]" info:
}

# Fails unless the rectangle holds some pixels at least PERCENT bright: a caption,
# arrow or tick drawn in a light colour, not a flat face.
expect_drawn() {
  local file=$1 percent=$2 rect=$3 what=$4 n
  n=$(count_brighter "$file" "$percent" "$rect")
  [ "$n" -ge 4 ] || fail "$what shows nothing drawn ($n light pixels in $rect)"
}

# Fails when the rectangle holds pixels lighter than every colour of the scheme (the
# brightest is the button text, 0xE6E6E6): a control left in the system's colours.
expect_no_system_light() {
  local file=$1 rect=$2 what=$3 n
  n=$(count_brighter "$file" 92.5 "$rect")
  [ "$n" -eq 0 ] || fail "$what shows $n pixels of a light system colour in $rect"
}

# A converted push button: face inside, black outer top-left, dark bottom-right, caption.
expect_button() {
  local file=$1 rect=$2 what=$3 l t r b
  read -r l t r b <<<"$rect"
  expect_pixel "$file" $((l + 3)) $((t + 3)) $FACE "$what face"
  expect_pixel "$file" "$l" "$t" $LIGHT "$what outer top-left edge"
  expect_pixel "$file" $((r - 1)) $((b - 1)) $DARK "$what outer bottom-right edge"
  expect_drawn "$file" 80 "$rect" "$what caption"
}

# A drop-down list: field colour inside the sunken edge (no light ring), the caption and
# the button's arrow drawn.
expect_combo() {
  local file=$1 rect=$2 what=$3 l t r b
  read -r l t r b <<<"$rect"
  expect_pixel "$file" "$l" "$t" $SHADOW "$what outer edge"
  expect_pixel "$file" $((l + 1)) $((t + 1)) $DARK "$what inner edge"
  expect_pixel "$file" $((l + 2)) $((t + 2)) $FIELD "$what field"
  expect_drawn "$file" 65 "$((l + 2)) $((t + 2)) $((r - 20)) $((b - 2))" "$what caption"
  expect_drawn "$file" 85 "$((r - 18)) $((t + 2)) $((r - 2)) $((b - 2))" "$what arrow"
}

# A trackbar of the screen rectangle "L T R B": a sunken channel (shadow over dark
# shadow) in the column 12 pixels from its right end, right of any thumb.
expect_sunken_channel() {
  local file=$1 what=$3 l t r b x y column
  read -r l t r b <<<"$2"
  x=$((r - 12))
  column=$(for ((y = t; y < b; y++)); do shot_pixel "$file" "$x" "$y"; done | tr '\n' ' ')
  case " $column" in
    *" $SHADOW $DARK "*) ;;
    *) fail "$what has no sunken channel at x=$x: $column" ;;
  esac
}

big=$ARTIFACTS/big_blurred.jpg
convert "$top/samples/seeding_by_Clements_Engelhardt.jpg" -blur 0x2 -quality 95 "$big"

start_main_window
open_picture "$big"
xdotool mousemove 5 790
wait_screen_settled main_picture 20 || fail "the main window does not settle"
shot=$ARTIFACTS/main_picture.png
read -r tl tt tr tb < <(probe rect main 109)
expect_pixel "$shot" $((tl + 1)) $((tb - 2)) $FACE "toolbar background"
read -r cl ct cr cb < <(probe rect client)
# The status bar: face under a highlight line, with its text drawn.
expect_pixel "$shot" $((cr - 4)) $((cb - 3)) $FACE "status bar"
expect_drawn "$shot" 80 "$cl $((cb - 16)) $((cl + 300)) $cb" "status bar text"

open_correction $FOCUS_BUTTON
wait_screen_settled panel_idle 20 || fail "the panel does not settle"
shot=$ARTIFACTS/panel_idle.png
read -r pl pt pr pb < <(probe rect panel)
expect_pixel "$shot" $((pl + 5)) $((pb - 5)) $FACE "panel background"
expect_no_system_light "$shot" "$pl $pt $pr $pb" "deblur panel"
expect_button "$shot" "$(probe rect panel 1)" "OK button"
expect_button "$shot" "$(probe rect panel 1089)" "Import button"
expect_combo "$shot" "$(probe rect panel 1095)" "method list"
expect_combo "$shot" "$(probe rect panel 1084)" "power list"
read -r l t r b < <(probe rect panel 1088)
expect_pixel "$shot" $((l + 6)) $(((t + b) / 2)) $BOX "unchecked Preview box"
[ "$(count_brighter "$shot" 80 "$l $t $((l + 13)) $b")" -eq 0 ] ||
  fail "the unchecked Preview box shows a tick"
expect_drawn "$shot" 80 "$((l + 14)) $t $r $b" "Preview caption"
# The disabled noise label: grey text (0xA0A0A0) on the face, nothing brighter.
read -r l t r b < <(probe rect panel 1094)
expect_drawn "$shot" 55 "$l $t $r $b" "disabled noise label"
[ "$(count_brighter "$shot" 70 "$l $t $r $b")" -eq 0 ] || fail "the disabled label is not grey"
expect_sunken_channel "$shot" "$(probe rect panel 1072)" "the slider"

click_panel_control 1088
wait_until 20 panel_has 1088 check 1 || fail "Preview did not check"
xdotool mousemove $(((pl + pr) / 2)) $((pb - 8))
wait_screen_settled panel_preview 60 "$((pr - pl))x$((pb - pt))+$pl+$pt" ||
  fail "the panel does not settle with Preview on"
shot=$ARTIFACTS/panel_preview.png
read -r l t r b < <(probe rect panel 1088)
expect_drawn "$shot" 80 "$l $t $((l + 13)) $b" "the tick of the checked Preview box"
expect_no_system_light "$shot" "$pl $pt $pr $pb" "deblur panel with Preview on"

# A run: the progress bar and Abort.
click_panel_control 1
wait_until 30 panel_has 1080 visible 1 || fail "Abort did not appear"
screenshot panel_running
shot=$ARTIFACTS/panel_running.png
if panel_has 1079 visible 1; then
  read -r l t r b < <(probe rect panel 1079)
  expect_pixel "$shot" $((r - 4)) $(((t + b) / 2)) $FIELD "progress bar background"
  expect_button "$shot" "$(probe rect panel 1080)" "Abort button"
fi
click_panel_control 1080
wait_until 120 panel_has 1080 visible 0 || fail "the run did not stop after Abort"
click_panel_control 2
wait_until 30 panel_closed || fail "Cancel did not close the panel"

# The panel in its other mode: motion correction, with its instruction text.
open_correction $MOTION_BUTTON
panel_has 1083 visible 1 || fail "no motion instruction"
wait_screen_settled panel_motion 20 || fail "the motion panel does not settle"
shot=$ARTIFACTS/panel_motion.png
read -r pl pt pr pb < <(probe rect panel)
expect_pixel "$shot" $((pl + 5)) $((pb - 5)) $FACE "motion panel background"
expect_no_system_light "$shot" "$pl $pt $pr $pb" "motion panel"
expect_drawn "$shot" 80 "$(probe rect panel 1083)" "motion instruction"
expect_button "$shot" "$(probe rect panel 2)" "motion panel Cancel button"
click_panel_control 2
wait_until 30 panel_closed || fail "Cancel did not close the motion panel"

probe command 32813 >/dev/null
options=$(wait_window '^Options$' 30) || fail "no Options dialog"
sleep 0.5
wait_screen_settled options 20 || fail "the Options dialog does not settle"
shot=$ARTIFACTS/options.png
# Window rectangles include a frame that no window manager draws here: places are
# taken beside the buttons instead.
read -r l t r b < <(probe rect "title:Options" 2)
expect_pixel "$shot" $((r + 3)) $((t + 3)) $FACE "Options background"
expect_button "$shot" "$l $t $r $b" "Options Cancel button"
read -r cl ct cr cb < <(probe rect "title:Options" 1081)
expect_pixel "$shot" "$cl" "$ct" $SHADOW "language list outer edge"
xdotool key --window "$options" Escape
wait_window_gone '^Options$' 30 || fail "Escape did not close Options"

probe command 104 >/dev/null
about=$(wait_window '^About$' 30) || fail "no About box"
sleep 0.5
wait_screen_settled about 20 || fail "the About box does not settle"
shot=$ARTIFACTS/about.png
# Message boxes carry the dialog styles that the skin leaves alone: the About box keeps
# the system's look, and its text must still be there.
read -r l t r b < <(probe rect "title:About" 2 || probe rect "title:About" 1)
read -r wl wt wr wb < <(probe rect "title:About")
n=$(count_brighter "$shot" 50 "$wl $((t - 30)) $wr $((t - 4))")
area=$(((wr - wl) * 26))
[ "$n" -lt "$area" ] || fail "the About box shows no text"
xdotool key --window "$about" Return
wait_window_gone '^About$' 30 || fail "the About box did not close"

# The JPEG quality part that the program adds to the system's save dialog.
xdotool windowactivate --sync "$main_window" 2>/dev/null || true
xdotool key --window "$main_window" ctrl+s
save=$(wait_window '^High$' 60) || fail "no save dialog"
wait_probe "85" 20 text title:High 1086 || fail "the quality part does not show"
# Only the quality part is compared: the file name field's caret blinks above it.
read -r l t r b < <(probe rect title:High 1083)
read -r sl st sr sb < <(probe rect title:High 1072)
ql=$((l - 4)) qt=$(( (t < st ? t : st) - 2 ))
qr=$(( (r > sr ? r : sr) + 4 )) qb=$(( (b > sb ? b : sb) + 2 ))
wait_screen_settled save_dialog 20 "$((qr - ql))x$((qb - qt))+$ql+$qt" ||
  fail "the save dialog does not settle"
shot=$ARTIFACTS/save_dialog.png
expect_pixel "$shot" $((l - 3)) $((t + 2)) $FACE "quality part background"
expect_drawn "$shot" 80 "$l $t $r $b" "quality label"
expect_sunken_channel "$shot" "$(probe rect title:High 1072)" "the quality slider"
xdotool key --window "$save" Escape
wait_window_gone '^High$' 30 || fail "Escape did not close the save dialog"

close_tarnwick 30 || fail "program did not end"
echo "skin look ok"
