// PSF construction: the point-spread functions of the two corrections and of an
// imported picture.
//
// Every PSF is a one-component picture of 32-bit float samples (bpc 32), unpadded
// rows, row 0 on top, whose samples add up to 1 up to float rounding. Where the shape
// sits inside the picture does not matter: the frame step moves the PSF's centre of
// mass onto the frame origin.
//
// The builders return kDeblurDone (0) or kDeblurRefused (1). A failed build leaves
// `psf` as it was. While deblurParams.ownPsf is set, BuildDefocusPsf and
// BuildMotionPsf return 0 at once and leave `psf` unchanged.
//
// Portable header (included by the Win32 front end): no TBB, FFTW or FreeImage.
#pragma once

#include <cstdint>

#include "engine/deblur_params.h"
#include "engine/path_point.h"
#include "picture/picbuf.h"

// Side of the radial kernel; its centre is element (64, 64).
constexpr int kKernelSize = 128;
constexpr int kKernelCentre = 64;
// Largest side of a motion PSF; longer paths are refused before anything is allocated.
constexpr int kMaxPsfSide = 8192;
// Largest magnitude of a path point's coordinates: pictures are far smaller, and every
// coordinate then converts to int with room to spare.
constexpr double kMaxPathCoordinate = 1 << 30;

// Smoothing values that the callers pass.
inline double DefocusSmoothing(int level) {
  return level / 30.0 + 0.2;
}
constexpr double kMotionRunSmoothing = 0.7;
constexpr double kMotionPreviewSmoothing = 0.6;

// Fills the 128 x 128 row-major kernel (element (i, j) at kernel[i * 128 + j]) with
// 2.7182818^(-r / (2 x^2)), r the distance from element (64, 64), and normalises it to
// sum 1. x is the smoothing value; a larger x gives a wider kernel.
void MakeRadialKernel(double* kernel, double x);

// Draws the uniform Catmull-Rom curve through the points (in order, end points
// repeated) into an 8-bit one-component raster that is already zeroed: curve pixels
// become 255, pixels outside the raster are skipped. The curve is 8-connected and
// passes through every point's own pixel (floor(x + 0.5), floor(y + 0.5)).
void RasterisePath(SBxPicBuf& raster, const PathPoint* points, uint32_t count);

// Out of focus: the 128 x 128 radial kernel for smoothing value x.
uint8_t BuildDefocusPsf(SBxPicBuf& psf, double x);

// Motion: the path (picture coordinates, at least two points) drawn as a curve with a
// 128-pixel margin and softened by the radial kernel for x. The PSF is g x h, the
// smallest powers of two not below the raster's size (at least 256 x 256). Refused (1)
// with fewer than two points, a coordinate that is not finite or beyond
// kMaxPathCoordinate, a side beyond kMaxPsfSide, or when memory runs out.
uint8_t BuildMotionPsf(SBxPicBuf& psf, const PathPoint* points, uint32_t count, double x);

// Imported picture (one component, 8 or 16 bits): each sample divided by the sum of
// all samples, picture size kept. Refused (1) when every sample is 0, for another
// layout, or when memory runs out.
uint8_t PsfFromPicture(SBxPicBuf& psf, const SBxPicBuf& picture);
