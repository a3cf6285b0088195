"""Reference figures for bench_suggest: scikit-image's Richardson-Lucy deconvolution
(14 iterations, the true PSF) on every case that `bench_suggest --write DIR` wrote.

Prints one line per case: its number and the PSNR (dB) of the result against the
sharp crop, over all samples, after rounding to 8 bits. Colour cases are deconvolved
channel by channel.

The PSF is handed over cut to an odd square around its centroid that holds every
value above 1e-7 of its peak: given the whole 128 x 128 or larger picture, whose far
tails hold values down to 1e-25, scikit-image's Richardson-Lucy breaks down (results
near 6 dB), which would make the reference meaningless.
"""
import glob
import os
import re
import sys

import numpy as np
from skimage import io, restoration


def read_psf(path):
    with open(path) as f:
        w, h = (int(v) for v in f.readline().split())
        values = np.loadtxt(f, dtype=np.float64)
    psf = values.reshape(h, w)
    psf = psf / psf.sum()
    ys, xs = np.nonzero(psf > psf.max() * 1e-7)
    rows, cols = np.indices(psf.shape)
    cy = int(round((psf * rows).sum()))
    cx = int(round((psf * cols).sum()))
    r = max(np.abs(ys - cy).max(), np.abs(xs - cx).max())
    padded = np.pad(psf, r)
    cut = padded[cy: cy + 2 * r + 1, cx: cx + 2 * r + 1]
    return cut / cut.sum()


def psnr(a, b):
    mse = np.mean((a.astype(np.float64) - b.astype(np.float64)) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def main(folder):
    for blurred_path in sorted(glob.glob(os.path.join(folder, "case*_blurred.png"))):
        index = int(re.search(r"case(\d+)_", blurred_path).group(1))
        base = blurred_path[: -len("_blurred.png")]
        blurred = io.imread(blurred_path).astype(np.float64) / 255.0
        sharp = io.imread(base + "_sharp.png")
        psf = read_psf(base + "_psf.txt")
        if blurred.ndim == 2:
            result = restoration.richardson_lucy(blurred, psf, num_iter=14)
        else:
            result = np.stack(
                [restoration.richardson_lucy(blurred[..., c], psf, num_iter=14)
                 for c in range(blurred.shape[2])], axis=2)
        result = np.clip(np.round(result * 255.0), 0, 255).astype(np.uint8)
        print(index, "%.3f" % psnr(result, sharp), flush=True)


if __name__ == "__main__":
    main(sys.argv[1])
