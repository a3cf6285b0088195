#!/usr/bin/env bash
# Makes the starting inputs of the fuzz targets in tests/fuzz/corpus/: small files
# of every kind the reader accepts and of the kinds it refuses (palette, 1-bit,
# CMYK, 5-6-5, floating point, damaged files), PSF pictures, and command lines.
# Needs ImageMagick (convert) and python3. Rerun after changing it; the output is
# committed, so the fuzz runs do not depend on the ImageMagick version at hand.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/corpus
rm -rf "$out"
mkdir -p "$out/reader" "$out/psf" "$out/cli"
r=$out/reader

# A small picture with detail in every channel, and its alpha.
base=(-size 24x16 gradient:navy-orange \( -size 24x16 pattern:checkerboard \)
      -compose multiply -composite)
withalpha=(-size 24x16 gradient:navy-orange \( -size 24x16 gradient:white-none -rotate 90 \)
           -compose copyopacity -composite)
im() { convert "$@"; }
strip=(-strip -define png:exclude-chunks=date,time)

# PNG: 8/16-bit, grey, colour, alpha, palette, 1-bit, interlaced.
im "${base[@]}" "${strip[@]}" -depth 8 PNG24:"$r/rgb8.png"
im "${base[@]}" "${strip[@]}" -depth 16 PNG48:"$r/rgb16.png"
im "${base[@]}" "${strip[@]}" -colorspace gray -depth 8 PNG:"$r/grey8.png"
im "${base[@]}" "${strip[@]}" -colorspace gray -depth 16 PNG:"$r/grey16.png"
im "${withalpha[@]}" "${strip[@]}" -depth 8 PNG32:"$r/rgba8.png"
im "${withalpha[@]}" "${strip[@]}" -depth 16 PNG64:"$r/rgba16.png"
im "${withalpha[@]}" "${strip[@]}" -colorspace gray -depth 8 -define png:color-type=4 "$r/greya8.png"
im "${base[@]}" "${strip[@]}" -colors 16 PNG8:"$r/palette.png"
im "${base[@]}" "${strip[@]}" -monochrome -define png:bit-depth=1 "$r/mono1.png"
im "${base[@]}" "${strip[@]}" -interlace PNG -depth 8 PNG24:"$r/interlaced.png"

# BMP: V3 (40-byte header) and V5 (124-byte) headers, grey, palette, 1-bit, 4-bit,
# 5-6-5 and 32-bit with alpha, run-length coded.
im "${base[@]}" -strip BMP3:"$r/v3_rgb24.bmp"
im "${base[@]}" -strip -type truecolor BMP:"$r/v5_rgb24.bmp"
im "${withalpha[@]}" -strip -type truecolormatte BMP:"$r/v5_rgba32.bmp"
im "${withalpha[@]}" -strip -type truecolormatte BMP3:"$r/v3_rgba32.bmp"
im "${base[@]}" -strip -colorspace gray -type grayscale BMP3:"$r/v3_grey8.bmp"
im "${base[@]}" -strip -colors 16 -type palette BMP3:"$r/v3_palette4.bmp"
im "${base[@]}" -strip -colors 64 -type palette -compress RLE BMP3:"$r/v3_rle8.bmp"
im "${base[@]}" -strip -monochrome BMP3:"$r/v3_mono1.bmp"
im "${base[@]}" -strip -define bmp:subtype=RGB565 BMP:"$r/rgb565.bmp"

# JPEG: baseline, progressive, grey, CMYK, 4:2:0 and 4:4:4, with EXIF-like data.
im "${base[@]}" -strip -quality 85 -sampling-factor 2x2 JPEG:"$r/baseline420.jpg"
im "${base[@]}" -strip -quality 90 -sampling-factor 1x1 JPEG:"$r/baseline444.jpg"
im "${base[@]}" -strip -quality 85 -interlace Plane JPEG:"$r/progressive.jpg"
im "${base[@]}" -strip -colorspace gray -quality 85 JPEG:"$r/grey.jpg"
im "${base[@]}" -strip -colorspace cmyk -quality 85 JPEG:"$r/cmyk.jpg"
im "${base[@]}" -strip -set comment "corpus picture" -quality 60 JPEG:"$r/comment.jpg"

# TIFF: strips and tiles; none, LZW, deflate and packbits; 8/16-bit; grey, alpha,
# palette, 1-bit, CMYK, floating point, big-endian.
im "${base[@]}" -strip -depth 8 -compress none TIFF:"$r/rgb8_none.tif"
im "${base[@]}" -strip -depth 8 -compress lzw TIFF:"$r/rgb8_lzw.tif"
im "${base[@]}" -strip -depth 16 -compress zip TIFF:"$r/rgb16_deflate.tif"
im "${base[@]}" -strip -depth 8 -compress rle TIFF:"$r/rgb8_packbits.tif"
im "${base[@]}" -strip -depth 8 -compress lzw -define tiff:tile-geometry=16x16 TIFF:"$r/rgb8_tiles_lzw.tif"
im "${base[@]}" -strip -depth 16 -compress none -define tiff:tile-geometry=16x16 TIFF:"$r/rgb16_tiles.tif"
im "${base[@]}" -strip -depth 8 -define tiff:rows-per-strip=3 -compress zip TIFF:"$r/rgb8_strips_deflate.tif"
im "${base[@]}" -strip -colorspace gray -depth 8 -compress lzw TIFF:"$r/grey8_lzw.tif"
im "${base[@]}" -strip -colorspace gray -depth 16 -compress none TIFF:"$r/grey16.tif"
im "${withalpha[@]}" -strip -depth 8 -compress zip TIFF:"$r/rgba8_deflate.tif"
im "${withalpha[@]}" -strip -depth 16 -compress none TIFF:"$r/rgba16.tif"
im "${base[@]}" -strip -colors 16 -type palette -compress none TIFF:"$r/palette.tif"
im "${base[@]}" -strip -monochrome -compress none TIFF:"$r/mono1.tif"
im "${base[@]}" -strip -colorspace cmyk -compress none TIFF:"$r/cmyk.tif"
im "${base[@]}" -strip -depth 32 -define quantum:format=floating-point -compress zip TIFF:"$r/float32.tif"
im "${base[@]}" -strip -depth 8 -endian MSB -compress none TIFF:"$r/bigendian.tif"

# Other formats FreeImage reads, and refusals.
im "${base[@]}" -strip GIF:"$r/picture.gif"
im "${base[@]}" -strip -depth 8 PPM:"$r/picture.ppm"

# Damaged files: cut short, and with bytes overwritten in the middle.
python3 - "$r" <<'PY'
import os, sys
folder = sys.argv[1]
def derive(source, name, change):
    data = bytearray(open(os.path.join(folder, source), "rb").read())
    open(os.path.join(folder, name), "wb").write(bytes(change(data)))
derive("rgb8.png", "cut.png", lambda d: d[: len(d) * 2 // 3])
derive("baseline420.jpg", "cut.jpg", lambda d: d[: len(d) // 2])
derive("rgb8_lzw.tif", "cut.tif", lambda d: d[: len(d) // 2])
derive("v3_rgb24.bmp", "cut.bmp", lambda d: d[: len(d) // 2])
def flip(d):
    for i in range(len(d) // 3, len(d) // 3 + 16):
        d[i] ^= 0x5A
    return d
derive("rgb8.png", "badcrc.png", flip)
derive("progressive.jpg", "scrambled.jpg", flip)
# A BMP header that promises a huge picture in a small file.
def huge(d):
    d[18:22] = (60000).to_bytes(4, "little")
    d[22:26] = (60000).to_bytes(4, "little")
    return d
derive("v3_rgb24.bmp", "huge_header.bmp", huge)
open(os.path.join(folder, "text.txt"), "wb").write(b"not a picture\n")
PY

# PSF pictures: small grey shapes, one colour and one 16-bit, an all-black one.
p=$out/psf
im -size 9x9 xc:black -fill white -draw "circle 4,4 4,1" -strip -depth 8 -colorspace gray PNG:"$p/disc.png"
im -size 15x5 xc:black -fill white -draw "line 1,2 13,2" -strip -depth 16 -colorspace gray PNG:"$p/line16.png"
im -size 7x7 xc:black -fill white -draw "point 3,3" -strip BMP3:"$p/dot.bmp"
im -size 8x8 gradient:white-black -strip -compress lzw TIFF:"$p/gradient.tif"
im -size 8x8 xc:black -strip -depth 8 -colorspace gray PNG:"$p/black.png"
im -size 6x6 gradient:red-blue -strip JPEG:"$p/colour.jpg"
cp "$r/rgba8.png" "$r/grey16.png" "$r/palette.png" "$p/"
# Raw pictures for the conversion itself: '~', width, height, components (odd: 3),
# depth (0: 8, 1: 16, 2: float), then samples.
printf '~\x04\x03\x00\x00\x00\x10\x40\x10\x00\x00\x00\x40\xff\x40\x00\x00' >"$p/raw8"
printf '~\x02\x02\x00\x01\x00\x01\xff\xff\x00\x00\x10\x00' >"$p/raw16"
printf '~\x03\x01\x01\x00\x10\x20\x30' >"$p/raw_colour"
printf '~\x02\x01\x00\x02\x00\x00\x80\x3f\x00\x00\x00\x40' >"$p/raw_float"
printf '~\x05\x05\x00\x00\x00' >"$p/raw_black"

# Command lines: arguments separated by NUL bytes.
c=$out/cli
args() { local name=$1; shift; printf '%s\0' "$@" | head -c -1 >"$c/$name"; }
args focus in.png out.png --focus 20 --quiet
args motion in.png out.jpg "--motion=10,10 40,12 60,30" --quality 80
args psf in.png out.tif --psf psf.png --method smoothing --power high --noise noisy
args region in.png out.bmp --region 5,5,60,60 --threads 2
args help --help
args version --version
args twomodes in.png out.png --focus 3 --psf psf.png
args unknown in.png out.png --fast
args missing in.png
args ended -- -in.png out.png
args badvalues in.png out.png --quality=101 --region 1,2,3 --threads 0
