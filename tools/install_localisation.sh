#!/bin/sh
# Installs the localisation file beside the program: UTF-8 source in, UTF-16LE with a
# byte-order mark and CRLF line ends out (the encoding in which the Windows
# private-profile functions handle non-ASCII texts). Usage: SOURCE TARGET
set -eu
printf '\377\376' >"$2.tmp"
sed 's/$/\r/' "$1" | iconv -f UTF-8 -t UTF-16LE >>"$2.tmp"
mv "$2.tmp" "$2"
