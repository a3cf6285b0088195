#!/usr/bin/env bash
# The Windows installer under Wine: a silent per-user install into a folder of the
# prefix puts the programs there with a Start-menu entry, the installed tarnwick.exe
# starts and ends normally, and the silent uninstaller removes what was installed.
# Usage: installer_test.sh BIN_DIR ARTIFACTS WIN64_BUILD_DIR
win64_dir=$(realpath "$3")
setup=$(ls "$win64_dir"/tarnwick-*-setup.exe 2>/dev/null | head -n 1)
target_unix=${WINEPREFIX:?}/drive_c/tarnwick-installer-test
. "$(dirname "$0")/../gui/lib.sh" "$1" "$2" "$target_unix/tarnwick.exe"

[ -n "$setup" ] || fail "no installer in $win64_dir (scripts/build-windows.sh makes it when nsis is installed)"
rm -rf "$target_unix"
start_menu=$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
rm -f "$start_menu/Tarnwick.lnk"

# /D= must come last and unquoted.
timeout 120 wine "$setup" /S '/D=C:\tarnwick-installer-test' || fail "the installer failed"
wait_program_end 60 || fail "the installer did not end"
for f in tarnwick.exe tarnwick-cli.exe libtbb12.dll Tarnwick_loc.ini uninstall.exe licenses/FFTW-COPYING.txt; do
  [ -f "$target_unix/$f" ] || fail "not installed: $f"
done
[ -f "$start_menu/Tarnwick.lnk" ] || fail "no Start-menu entry"

start_tarnwick_fresh >/dev/null || fail "the installed program shows no main window"
wait_probe "Press Ctrl+O to open an image" 30 status || fail "status text of the installed program"
screenshot installed
close_tarnwick 30 || fail "the installed program did not end"

# The uninstaller copies itself away and runs from there: wait for the prefix's
# processes to end.
timeout 120 wine "$target_unix/uninstall.exe" /S || fail "the uninstaller failed"
wait_program_end 60 || fail "the uninstaller did not end"
end=$((SECONDS + 30))
while [ -e "$target_unix" ] && [ $SECONDS -lt $end ]; do sleep 0.5; done
[ ! -e "$target_unix" ] || fail "the uninstaller left $(find "$target_unix" | head -n 5 | tr '\n' ' ')"
[ ! -e "$start_menu/Tarnwick.lnk" ] || fail "the Start-menu entry is left"
echo "installer ok"
