#!/usr/bin/env bash
# Checks the include rules of docs/architecture.md: which layer's headers each layer
# of the program may include (project headers only, "dir/name.h"), and that the
# portable core includes no Win32 header. Lists every include that breaks a rule.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The headers a layer may include beyond its own folder, as extended regexes over the
# included path. The panel and the shell meet only through the named headers.
declare -A allowed=(
  [picture]='^picture/'
  [engine]='^(picture|engine)/'
  [cli]='^(picture|engine|cli)/'
  [shell]='^(picture|engine|shell)/|^skin/skin\.h$|^resources/resource\.h$|^panel/panel\.h$'
  [panel]='^(picture|engine|panel)/|^skin/(skin|draw)\.h$|^resources/resource\.h$|^shell/(image_view|messages|shell_state|ui_text|file_dialogs)\.h$'
  [skin]='^skin/|^shell/resource_images\.h$'
)

bad=0
for layer in picture engine cli shell panel skin; do
  while IFS=: read -r file line text; do
    inc=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$text")
    if ! grep -Eq "${allowed[$layer]}" <<<"$inc"; then
      echo "check-layers: $file:$line: $layer may not include \"$inc\"" >&2
      bad=1
    fi
  done < <(git ls-files -- "$layer/*.cpp" "$layer/*.h" | xargs -r grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' || true)
done

# The portable core never includes Win32 headers; the platform adapters (compiled for
# Windows only: picture/windows_files.* and the Windows branch of
# picture/system_memory.cpp) are the exception.
while IFS=: read -r file line text; do
  case "$file" in picture/windows_files.* | picture/system_memory.cpp) continue ;; esac
  echo "check-layers: $file:$line: the portable core may not include a Win32 header" >&2
  bad=1
done < <(git ls-files -- 'picture/*' 'engine/*' 'cli/*' | xargs -r grep -niE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(windows|winbase|wingdi|winuser|commctrl|shlobj|shellapi)\.h>' || true)

# The front end reaches the engine and files through the portable headers only: no
# TBB, FFTW or FreeImage header in shell/, panel/ or skin/.
while IFS=: read -r file line text; do
  echo "check-layers: $file:$line: the front end may not include TBB, FFTW or FreeImage" >&2
  bad=1
done < <(git ls-files -- 'shell/*' 'panel/*' 'skin/*' | xargs -r grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](tbb/|oneapi/|fftw3|FreeImage)' || true)

if [ $bad -ne 0 ]; then
  echo "check-layers: see docs/architecture.md for the rules" >&2
  exit 1
fi
echo "check-layers: include rules hold"
